// ICCCM's STRING: text in ISO Latin-1, as the X properties and selections that
// predate UTF8_STRING carry it.
#pragma once

#include <string>
#include <string_view>

namespace yat::platform::win32::x11 {

// A character past Latin-1 becomes one '?', a surrogate pair too.
std::string latin1_of(std::u16string_view text);
std::u16string from_latin1(std::string_view bytes);

}  // namespace yat::platform::win32::x11
