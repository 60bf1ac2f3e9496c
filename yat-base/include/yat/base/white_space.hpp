// Unicode White_Space: the one trim every search field, tag and title check uses.
#pragma once

#include <string_view>

namespace yat {

// Whether a code point has the Unicode White_Space property.
constexpr bool is_white_space(char32_t cp) noexcept {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// `text` without White_Space characters at either end. Bytes that are not UTF-8
// are never trimmed.
std::string_view trim_white_space(std::string_view text) noexcept;

// Whether `text` holds a character other than White_Space (invalid bytes count).
bool has_non_white_space(std::string_view text) noexcept;

}  // namespace yat
