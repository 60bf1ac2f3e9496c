// Text measured by the shim's text layout, the one its canvas paints with, so
// measured and painted text agree. The maximum width goes unused: the layout
// breaks lines only at line breaks in the text.
#include <array>

#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/fonts.hpp"
#include "yat/winui/system/system_operations.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

std::optional<core::TextMetrics> winui_measure_text(std::string_view text, const core::FontDescription& font) {
    const ShimText shim_text = to_c_string(text);
    // No family: the shim's default one.
    const ShimText family = to_c_string(font.family ? resolve_font_family(*font.family) : std::string());
    std::array<double, 8> out{};
    if (yat_xaml_measure_text(shim_text.c_str(), font.size, font.weight, font.style != 0 ? 1 : 0,
                              family.str().empty() ? nullptr : family.c_str(), out.data()) != 0)
        return std::nullopt;
    // The shim's layout box, baseline and cap height come first, the ink box last.
    return core::TextMetrics{{out[4], out[5]}, {out[6], out[7]}, {out[0], out[1]}, out[2], out[3]};
}

}  // namespace yat::winui
