/*
 * Translates button looks, button content and label fonts into the codes, packed colours and C
 * strings that the XAML shim takes. Colours that follow the theme are also registered with
 * keep_theme_current, whose callback resolves them again for the theme it is given.
 */
#include "yat/winui/styles/buttons.hpp"

#include <array>

#include "yat/spec/canvas.hpp"
#include "yat/spec/text_run.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/theme_observers.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

void send_button_style(NativeHandle button, std::int32_t code, const spec::Color& background,
                       const spec::Theme& theme) {
    // The text colour is derived from the resolved background, so both have to be worked out again
    // for each theme.
    const spec::Rgba resolved = background.resolve(theme);
    const spec::Color foreground = spec::contrasting_text_color(resolved);
    yat_xaml_button_set_style(shim_element(button), code, spec::pack_color(resolved), to_argb(foreground, theme));
}

}  // namespace

// A colour look always maps to 3. A stored number passes through only if it is 1, 2 or 4; a stored
// 3 falls to 0, because 3 is kept for looks that bring a colour.
std::int32_t button_style_code(const core::ButtonStyle& style) noexcept {
    if (std::holds_alternative<spec::Color>(style.look)) return 3;
    switch (std::get<std::uint8_t>(style.look)) {
        case 1: return 1;
        case 2: return 2;
        case 4: return 4;
        default: return 0;
    }
}

void apply_button_style(NativeHandle button, const core::ButtonStyle& style) {
    const std::int32_t code = button_style_code(style);
    const spec::Color* tint = std::get_if<spec::Color>(&style.look);
    const spec::Color background = tint ? *tint : spec::Color::rgba(0, 0, 0, 0);
    send_button_style(button, code, background, spec::Theme::current());
    // Only a tint that is not a literal colour depends on the theme. The callback holds copies of
    // the code and background, since it can run after the style reference is gone.
    keep_theme_current(button, ThemeSlot::button, tint && !tint->is_literal(),
                       [code, background](NativeHandle el, const spec::Theme& theme) {
                           send_button_style(el, code, background, theme);
                       });
}

void set_button_content(NativeHandle button, std::string_view label, const std::optional<spec::MenuImage>& icon,
                        bool icon_only) {
    // At most one of these is filled: a numeric icon becomes a glyph, a string icon a name. The
    // other is sent as empty text.
    std::string_view glyph;
    std::string name;
    if (icon) {
        if (const auto* symbol = std::get_if<std::uint8_t>(&icon->value)) glyph = symbol_glyph(*symbol);
        else name = std::get<std::string>(icon->value);
    }
    const ShimText text = to_c_string(label);
    const ShimText glyph_text = to_c_string(glyph);
    const ShimText name_text = to_c_string(name);
    yat_xaml_button_set_content(shim_element(button), text.c_str(), glyph_text.c_str(), name_text.c_str(), "",
                                icon_only ? 1 : 0);
}

void apply_image_tint(NativeHandle image, const std::optional<spec::Color>& tint) {
    const spec::Color color = tint.value_or(spec::Color::rgba(0, 0, 0, 0));
    keep_theme_current(image, ThemeSlot::image_tint, !color.is_literal(),
                       [color](NativeHandle el, const spec::Theme& theme) {
                           yat_xaml_image_set_tint(shim_element(el), to_argb(color, theme));
                       });
}

// The font style number is an index into the presets: 4 gives size 14 and weight 600.
LabelFont label_font(const spec::TextStyle& style) {
    struct Preset {
        double size;
        std::int32_t weight;
    };
    static constexpr std::array<Preset, 11> presets{{
        {28, 600}, {20, 600}, {18, 400}, {16, 600}, {14, 600}, {12, 400},
        {14, 400}, {13, 400}, {12, 400}, {12, 400}, {11, 400},
    }};
    static constexpr std::array<std::int32_t, 9> weights{200, 100, 300, 400, 500, 600, 700, 800, 900};
    LabelFont font;
    if (style.font.style < presets.size()) {
        font.size = presets[style.font.style].size;
        font.weight = presets[style.font.style].weight;
    } else {
        // Numbers from 11 up are not presets: the size comes from the style itself and the weight
        // stays at LabelFont's default.
        font.size = style.font.size;
    }
    // An explicit weight overrides the preset's: style 1 with weight 3 gives size 20 and weight
    // 400. The modulo keeps an out-of-range value inside the table.
    if (style.weight) font.weight = weights[static_cast<std::size_t>(*style.weight) % weights.size()];
    font.italic = style.italic;
    font.tabular_digits = style.monospaced_digits;
    return font;
}

}  // namespace yat::winui
