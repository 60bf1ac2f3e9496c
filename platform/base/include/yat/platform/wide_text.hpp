// Texts as the system interfaces take them: UTF-16 in `char16_t`.
#pragma once

#include <string>
#include <string_view>

namespace yat::platform {

// Broken UTF-8 sequences become U+FFFD.
std::u16string to_wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string from_wide(std::u16string_view utf16);
// A text the system may hand over as null, which reads as empty.
inline std::u16string text_of(const char16_t* text) { return text == nullptr ? std::u16string() : std::u16string(text); }
// Names (window classes, clipboard formats, programs) compare without regard to
// ASCII letter case, as the system's do.
bool same_name(std::u16string_view a, std::u16string_view b);

}  // namespace yat::platform
