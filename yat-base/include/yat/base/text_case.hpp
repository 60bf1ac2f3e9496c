// Lower-casing, the one implementation every case-insensitive comparison uses.
//
// The input is read as UTF-8 with `decode_utf8_lossy` (broken sequences become
// U+FFFD) and mapped with the full Unicode lower-case mapping of the root locale:
// multi-character results, and the final form of a capital sigma at the end of a
// word. The process locale never changes the result, so text folded on one device
// compares equal to text folded on another.
#pragma once

#include <string>
#include <string_view>

namespace yat {

std::string lower_case(std::string_view bytes);

}  // namespace yat
