// Texts as the system interfaces take them: UTF-16 in `char16_t`.
#pragma once

#include <string>
#include <string_view>

namespace yat::platform {

// Broken UTF-8 sequences become U+FFFD.
std::u16string to_wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string from_wide(std::u16string_view utf16);

}  // namespace yat::platform
