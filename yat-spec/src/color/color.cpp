/*
 * Holds the light and dark palettes and turns colours, which may be literals, light and dark pairs
 * or theme slots, into plain RGBA. A Color is resolved against the theme it is given;
 * resolve_current takes that from Theme::current, which prefers an installed override and
 * otherwise looks at YAT_THEME. Paint can tell whether its colours depend on the theme, and a
 * separate function picks black or white text for a background.
 */
#include "yat/spec/color.hpp"

#include <algorithm>
#include <cmath>

#include "yat/base/env.hpp"
#include "yat/base/thread_record.hpp"

namespace yat::spec {
namespace {

struct SlotValues {
    std::uint8_t r, g, b;
    double alpha;
};

// Light and dark values of each slot, in slot order; components are n / 255.
constexpr SlotValues light_slots[theme_slot_count] = {
    {10, 102, 255, 1.0},  {29, 29, 31, 1.0},    {110, 110, 115, 1.0}, {255, 255, 255, 1.0},
    {243, 242, 247, 1.0}, {60, 60, 67, 0.3},    {60, 60, 67, 0.3},    {0, 102, 204, 1.0},
    {60, 60, 67, 0.29},   {120, 120, 128, 0.2}, {242, 242, 247, 1.0}, {255, 255, 255, 1.0},
    {10, 102, 255, 0.25}, {255, 59, 48, 1.0},   {52, 199, 89, 1.0},   {255, 149, 0, 1.0},
};
// Rows must keep the order of light_slots, as one index serves both tables. A row left out would
// not stop the build but become transparent black.
constexpr SlotValues dark_slots[theme_slot_count] = {
    {63, 131, 255, 1.0},  {245, 245, 247, 1.0},  {152, 152, 157, 1.0}, {30, 30, 32, 1.0},
    {44, 44, 46, 1.0},    {235, 235, 245, 0.3},  {235, 235, 245, 0.3}, {77, 163, 255, 1.0},
    {84, 84, 88, 0.6},    {120, 120, 128, 0.36}, {22, 22, 24, 1.0},    {58, 58, 60, 1.0},
    {63, 131, 255, 0.35}, {255, 69, 58, 1.0},    {48, 209, 88, 1.0},   {255, 159, 10, 1.0},
};

struct ThemeOverride {
    std::optional<Theme> theme;
};

}  // namespace

Theme Theme::make(bool dark) {
    Theme theme;
    theme.dark = dark;
    const SlotValues* slots = dark ? dark_slots : light_slots;
    for (std::size_t i = 0; i < theme_slot_count; ++i) {
        const SlotValues& s = slots[i];
        theme.palette[i] = Rgba{s.r / 255.0, s.g / 255.0, s.b / 255.0, s.alpha};
    }
    return theme;
}

Theme Theme::current() {
    if (const ThemeOverride* installed = ThreadRecord<ThemeOverride>::try_get(); installed && installed->theme)
        return *installed->theme;
    // Read anew on each call; only the exact text dark selects the dark palette, and an unset
    // variable means light.
    const std::optional<std::string> chosen = env_utf8("YAT_THEME");
    return make(chosen && *chosen == "dark");
}

void Theme::set_current(const Theme& theme) { ThreadRecord<ThemeOverride>::get().theme = theme; }

Rgba Color::resolve(const Theme& theme) const {
    struct Resolver {
        const Theme& theme;
        Rgba operator()(const Rgba& literal) const { return literal; }
        Rgba operator()(const AdaptiveColor& pair) const { return theme.dark ? pair.dark : pair.light; }
        Rgba operator()(const ThemedColor& themed) const {
            Rgba rgba = theme[themed.slot];
            // Replaces the slot's alpha rather than scaling it: a slot at 0.3 with a themed alpha
            // of 0.5 gives 0.5.
            if (themed.alpha) rgba.alpha = *themed.alpha;
            return rgba;
        }
    };
    return std::visit(Resolver{theme}, value_);
}

Rgba Color::resolve_current() const { return resolve(Theme::current()); }

std::uint8_t Paint::kind() const noexcept {
    if (const Color* solid = std::get_if<Color>(&value)) return solid->tag();
    // Follows the order of the variant's alternatives, so moving one changes its number: index 1
    // gives 3.
    return static_cast<std::uint8_t>(2 + value.index());
}

bool Paint::depends_on_theme() const noexcept {
    if (const Color* solid = std::get_if<Color>(&value)) return !solid->is_literal();
    return std::visit(
        [](const auto& paint) {
            if constexpr (std::is_same_v<std::decay_t<decltype(paint)>, Color>) {
                return false;
            } else {
                return std::ranges::any_of(paint.stops, [](const GradientStop& s) { return !s.color.is_literal(); });
            }
        },
        value);
}

Rgba contrasting_text_color(const Rgba& background) noexcept {
    auto linear = [](double c) {
        c = std::clamp(c, 0.0, 1.0);
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The 0.05 of the WCAG contrast formula is already added here, so black text has contrast
    // luminance / 0.05 and white 1.05 / luminance; a tie goes to black. Grey 0.5 gives about
    // 0.264, and 5.3 against 4.0 picks black. Alpha is ignored.
    const double luminance =
        0.2126 * linear(background.red) + 0.7152 * linear(background.green) + 0.0722 * linear(background.blue) + 0.05;
    if (luminance / 0.05 >= 1.05 / luminance) return Rgba{0, 0, 0, 1};
    return Rgba{1, 1, 1, 1};
}

}  // namespace yat::spec
