// ASCII case folding for protocol tokens (header names, module names), which
// compare without regard to case in the ASCII range only.
#pragma once

#include <string>
#include <string_view>

namespace yat::platform {

inline std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace yat::platform
