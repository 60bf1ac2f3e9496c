// What the URL parser shares with the rest of the library: how it reads its
// input and which schemes are special.
#pragma once

#include <string>
#include <string_view>

namespace yat::web::detail {

// The input as the parser reads it: the C0 controls and spaces around it and
// every tab and line break inside it dropped, invalid UTF-8 replaced.
std::string clean_input(std::string_view raw);

bool is_special_scheme(std::string_view scheme) noexcept;

}  // namespace yat::web::detail
