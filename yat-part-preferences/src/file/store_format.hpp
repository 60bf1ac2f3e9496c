// The text of the preferences file: one "key=value" line per entry, in key order,
// each ending with a line feed. Backslash, "=", line feed and carriage return are
// written as two-byte escapes (\\ \e \n \r); every other byte is written as it is.
#pragma once

#include <string>
#include <string_view>

#include "yat/base/text_map.hpp"

namespace yat::preferences {

using PreferenceMap = TextMap<std::string>;

// Lines are cut at line feeds (a carriage return just before one goes with it);
// empty lines, lines without "=" and lines whose key or value is not valid UTF-8
// are skipped, so one damaged line costs only its own entry. The first "=" splits
// a line; of repeated keys the last line wins.
PreferenceMap parse_store_text(std::string_view text);

std::string format_store_text(const PreferenceMap& entries);

}  // namespace yat::preferences
