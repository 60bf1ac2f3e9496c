// The quoted text form of strings in log messages and diagnostics.
//
// `debug_quoted("a\"b")` is "\"a\\\"b\"": the text in double quotes with the quote
// and the backslash escaped, \n, \r, \t and \0 for those four, and \u{…} (lower-case
// hex) for every character a reader could not see or tell apart: the other controls,
// format characters, separators other than the blank, private-use and unassigned
// code points, and combining marks (Grapheme_Extend), which would otherwise fuse
// with the quote. Every other character, non-ASCII included, is itself. Bytes that
// are not valid UTF-8 show as U+FFFD. Logs and automation replies share this form.
#pragma once

#include <string>
#include <string_view>

namespace yat {

std::string debug_quoted(std::string_view text);

}  // namespace yat
