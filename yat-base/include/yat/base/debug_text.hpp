// The quoted text form of strings in log messages and diagnostics.
//
// `debug_quoted("a\"b")` is "\"a\\\"b\"": the text in double quotes with the quote,
// the backslash and control characters escaped (\n, \r, \t, \0, others as \u{1b}),
// every other character as it is. Bytes that are not valid UTF-8 show as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace yat {

std::string debug_quoted(std::string_view text);

}  // namespace yat
