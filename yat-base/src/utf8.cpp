/*
 * Decodes, encodes, checks and cuts UTF-8 text. The strict decoder reads one scalar at a position
 * and reports failure as length 0, which is_valid_utf8 uses to walk a whole string. The lossy
 * decoder copies valid input as it is and otherwise does its own byte-range checks, because it
 * must know how much of a broken sequence to replace. Counting and prefix cutting look only at
 * character boundaries and do not validate.
 */
#include "yat/base/utf8.hpp"

namespace yat {

DecodedScalar decode_utf8_scalar(std::string_view text, std::size_t pos) noexcept {
    if (pos >= text.size()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t scalar;
    // The smallest value that needs this length; anything below it is an overlong form. C0 80
    // decodes to 0, under 0x80, and is refused.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, scalar = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, scalar = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, scalar = lead & 0x07, minimum = 0x10000;
    } else {
        return {};
    }
    // pos is below the size here, so the subtraction cannot wrap; a sequence cut off by the end of
    // the text is refused before its bytes are read.
    if (text.size() - pos < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return {};
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        scalar = (scalar << 6) | (byte(pos + i) & 0x3F);
    }
    if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return {};
    return {scalar, length};
}

// The inverse of the decoder for a valid scalar: 0x20AC becomes E2 82 AC. The value is not checked
// here, so surrogates and numbers past 0x10FFFF are the caller's to exclude.
void append_utf8(std::string& out, char32_t scalar) {
    if (scalar < 0x80) {
        out += static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        out += static_cast<char>(0xC0 | (scalar >> 6));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        out += static_cast<char>(0xE0 | (scalar >> 12));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (scalar >> 18));
        out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    }
}

bool is_valid_utf8(std::string_view bytes) noexcept {
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = decode_utf8_scalar(bytes, pos).length;
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

std::size_t utf8_char_count(std::string_view text) noexcept {
    std::size_t n = 0;
    // Counts the bytes that are not continuation bytes, which equals the number of scalars only
    // when the text is valid.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_chars) noexcept {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Stops at the start of the character after the last one wanted. For "abc" and 2, chars is
        // 2 when i reaches 'c', giving "ab"; a limit of 0 returns an empty view at once.
        if (is_char_boundary(text, i) && chars++ == max_chars) return text.substr(0, i);
    }
    return text;
}

std::string decode_utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size() + 8);
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Length of the sequence and the range its second byte must fall in; the
        // narrowed ranges exclude overlong forms, surrogates and values past U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) { length = 3; low = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEC) length = 3;
        else if (c == 0xED) { length = 3; high = 0x9F; }
        else if (c >= 0xEE && c <= 0xEF) length = 3;
        else if (c == 0xF0) { length = 4; low = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        else if (c == 0xF4) { length = 4; high = 0x8F; }
        // A stray continuation byte or a byte that can never lead (C0, C1, F5 and up) is replaced
        // on its own.
        if (length == 0) {
            out += replacement;
            ++i;
            continue;
        }
        std::size_t good = 1;  // bytes of the sequence that are well-formed so far
        while (good < length && i + good < n) {
            unsigned char b = p[i + good];
            bool fits = good == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
            if (!fits) break;
            ++good;
        }
        if (good == length) out.append(bytes.substr(i, length));
        else out += replacement;  // the maximal subpart becomes one replacement
        // Skips only the bytes that fitted, so the one that broke the sequence is looked at again:
        // E2 82 41 gives one replacement and then 'A'. good is at least 1, so the loop always
        // advances.
        i += good;
    }
    return out;
}

}  // namespace yat
