// Text the shim hands to a callback: NUL-terminated UTF-8 owned by the shim for
// the call only. Copied, with ill-formed sequences replaced by U+FFFD; null reads
// as empty. Text the shim allocates for the caller (an answer, a record's field)
// is taken: read the same way, then freed, and null stays none.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "yat/base/utf8.hpp"

namespace yat::winui {

inline std::string copy_shim_text(const char* text) {
    if (text == nullptr) return {};
    return decode_utf8_lossy(std::string_view(text));
}

inline std::optional<std::string> take_shim_text(char* text) {
    if (text == nullptr) return std::nullopt;
    std::string copy = copy_shim_text(text);
    std::free(text);
    return copy;
}

}  // namespace yat::winui
