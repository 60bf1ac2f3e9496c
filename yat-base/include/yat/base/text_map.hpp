// The map every text-keyed value uses: keys ordered by their UTF-8 bytes
// (`char_traits<char>` compares as unsigned char, so a key sorts before every
// longer key that begins with it), looked up by `string_view`.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace yat {

template <class T>
using TextMap = std::map<std::string, T, std::less<>>;

}  // namespace yat
