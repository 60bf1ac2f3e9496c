// Text the shim hands to a callback: NUL-terminated UTF-8 owned by the shim for
// the call only. Copied, with ill-formed sequences replaced by U+FFFD; null reads
// as empty.
#pragma once

#include <string>
#include <string_view>

#include "yat/base/utf8.hpp"

namespace yat::winui {

inline std::string copy_shim_text(const char* text) {
    if (text == nullptr) return {};
    return decode_utf8_lossy(std::string_view(text));
}

}  // namespace yat::winui
