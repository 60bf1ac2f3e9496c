// Contrast as the web's accessibility guidelines measure it: the relative
// luminance of two sRGB colours, and their ratio from 1 (none) to 21 (black on
// white). Body text needs 4.5, large or secondary text 3. Colours are
// 0x..RRGGBB; any alpha byte is ignored, so pass pixels as the screen shows them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace yat::platform::testing {

inline double relative_luminance(std::uint32_t rgb) {
    auto channel = [](std::uint32_t v) {
        double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

inline double contrast_ratio(std::uint32_t a, std::uint32_t b) {
    double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace yat::platform::testing
