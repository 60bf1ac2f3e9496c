// The map every text-keyed planner value uses: keys ordered by their UTF-8 bytes
// (`char_traits<char>` compares as unsigned char), looked up by `string_view`.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace tavrin {

template <class T>
using TextMap = std::map<std::string, T, std::less<>>;

}  // namespace tavrin
