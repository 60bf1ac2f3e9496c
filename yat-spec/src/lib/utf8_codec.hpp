// UTF-8 encoding and decoding of single scalars, for the codecs of this library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yat::spec::detail {

struct Decoded {
    char32_t scalar = 0;
    std::size_t length = 0;  // 0: not a well-formed sequence
};

// The scalar that starts at `pos`.
inline Decoded decode_utf8(std::string_view text, std::size_t pos) noexcept {
    // Length 0 also covers a position past the text, so a loop that advances by the length must
    // test for 0 or it would never end.
    if (pos >= text.size()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length;
    char32_t scalar;
    // The smallest scalar that needs this many bytes. Anything below it is an overlong form: C0 80
    // decodes to 0, under the minimum 0x80, and is refused.
    char32_t minimum;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, scalar = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, scalar = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, scalar = lead & 0x07, minimum = 0x10000;
    } else {
        // Continuation bytes and F8 to FF cannot start a sequence.
        return {};
    }
    // Checked before the loop reads on; `pos` is below the size here, so the subtraction cannot
    // wrap.
    if (text.size() - pos < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return {};
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        scalar = (scalar << 6) | (byte(pos + i) & 0x3F);
    }
    if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return {};
    return {scalar, length};
}

// The caller must pass a valid scalar, as the value is not checked. U+20AC is written as E2 82 AC.
inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace yat::spec::detail
