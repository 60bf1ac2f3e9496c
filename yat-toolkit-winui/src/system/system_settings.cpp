// System settings, fonts, the taskbar's badge and progress: one shim call each,
// with the core's codes turned into the shim's.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "callbacks/shim_text.hpp"
#include "yat/spec/font.hpp"
#include "yat/winui/styles/theme_observers.hpp"
#include "yat/winui/system/system_operations.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

double winui_text_scale() {
    const double scale = yat_xaml_text_scale();
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

void winui_set_appearance(std::uint8_t mode) {
    // The tree has already turned the appearance into the mode both the backend
    // and the shim count in (0 follow the system, 1 light, 2 dark): translating
    // it again would show System as Light and Dark as System.
    yat_xaml_set_appearance(mode <= 2 ? mode : 0);
    refresh_theme_observers();
}

void winui_set_badge(std::uint8_t kind, std::uint32_t count) {
    switch (kind) {
        case 0: return yat_xaml_set_app_badge(0, 0);
        case 1: return yat_xaml_set_app_badge(1, count);
        case 3: return yat_xaml_set_app_badge(2, 0);
        default: return;  // a text badge has no place on the taskbar
    }
}

void winui_set_taskbar_progress(std::uint8_t state, double fraction) {
    if (state > 4) return;
    yat_xaml_set_app_progress(state, state >= 2 ? fraction : 0.0);
}

std::vector<std::string> winui_font_families() {
    const std::optional<std::string> text = take_shim_text(yat_xaml_font_families());
    if (!text) return {};
    std::vector<spec::FontFamily> families = spec::parse_font_families(*text);
    std::vector<std::string> names;
    names.reserve(families.size());
    for (spec::FontFamily& family : families) names.push_back(std::move(family.name));
    return names;
}

}  // namespace yat::winui
