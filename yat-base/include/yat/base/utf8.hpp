// UTF-8 encoding, decoding and checks, written once for every library. Strict
// where text is judged (`is_valid_utf8`, `decode_utf8_scalar`: no overlong forms,
// surrogates or code points past U+10FFFF), lossy where text read from outside
// must become usable text (`decode_utf8_lossy`). The trap: `append_utf8` trusts
// its argument; a caller holding a surrogate or a value past U+10FFFF replaces it
// first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yat {

// ---- One scalar ---------------------------------------------------------------------

struct DecodedScalar {
    char32_t scalar = 0;
    std::size_t length = 0;  // 0: no well-formed sequence starts there
};

// The scalar whose sequence starts at byte `pos` of `text`, strictly decoded.
DecodedScalar decode_utf8_scalar(std::string_view text, std::size_t pos) noexcept;

// Appends the one- to four-byte form of `scalar`.
void append_utf8(std::string& out, char32_t scalar);

// ---- Whole texts --------------------------------------------------------------------

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool is_valid_utf8(std::string_view bytes) noexcept;

// Number of code points in valid UTF-8 (continuation bytes are not counted).
std::size_t utf8_char_count(std::string_view text) noexcept;

// Decodes bytes as UTF-8, replacing each maximal ill-formed subpart with U+FFFD
// (one replacement per broken sequence, as the Unicode standard recommends); the
// result is always valid UTF-8. The decoder for text read from outside: SQLite
// TEXT columns, and the input of lower-casing.
std::string decode_utf8_lossy(std::string_view bytes);

// The first `max_chars` characters of UTF-8 `text`; never splits a character.
std::string_view utf8_prefix(std::string_view text, std::size_t max_chars) noexcept;

// Whether byte `index` starts a character (or is the end of the text).
constexpr bool is_char_boundary(std::string_view text, std::size_t index) noexcept {
    if (index >= text.size()) return index == text.size();
    return (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80;
}

}  // namespace yat
