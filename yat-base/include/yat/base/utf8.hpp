// UTF-8 checks shared by every library that takes text from outside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yat {

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool is_valid_utf8(std::string_view bytes) noexcept;

// Number of code points in valid UTF-8 (continuation bytes are not counted).
std::size_t utf8_char_count(std::string_view text) noexcept;

// Decodes bytes as UTF-8, replacing each maximal ill-formed subpart with U+FFFD
// (one replacement per broken sequence, as the Unicode standard recommends); the
// result is always valid UTF-8. The decoder for text read from outside: SQLite
// TEXT columns, and the input of lower-casing.
std::string decode_utf8_lossy(std::string_view bytes);

// Whether byte `index` starts a character (or is the end of the text).
constexpr bool is_char_boundary(std::string_view text, std::size_t index) noexcept {
    if (index >= text.size()) return index == text.size();
    return (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80;
}

}  // namespace yat
