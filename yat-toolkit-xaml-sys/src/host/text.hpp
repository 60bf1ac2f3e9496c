// Text across the C interface: UTF-8 in, Windows Runtime strings inside,
// malloc'd UTF-8 copies out.
//
// Null and empty text are the same empty text both ways. Invalid UTF-8 and
// lone surrogates become U+FFFD rather than emptying the whole text, as the
// platform's own conversion would; the C side never sees either.
#pragma once

#include <string>
#include <string_view>

#include "yat/platform/xaml/base.hpp"

namespace yat::xaml {

::xaml::hstring hstring_from_utf8(const char* text);
std::string hstring_to_utf8(const ::xaml::hstring& text);
std::string wide_view_to_utf8(const char16_t* text, std::size_t length);
// The malloc'd copy every text answer is; the caller frees it with free().
char* copy_text(std::string_view text);

}  // namespace yat::xaml
