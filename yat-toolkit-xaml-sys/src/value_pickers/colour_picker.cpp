// The colour picker: a swatch button whose flyout holds the platform's
// ColorPicker. A user's pick repaints the swatch and reports the colour; a
// colour the backend sets repaints it and reports nothing.
#include <cmath>
#include <cstdio>
#include <utility>

#include "host/contained_handler.hpp"
#include "host/guard.hpp"
#include "value_pickers/colour_swatch.hpp"
#include "yat/base/convert.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace yat::xaml {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using ::xaml::Windows::UI::Color;

// Raised while the setter writes a picker's Color: ColorChanged runs inside that
// write, so its handler can tell the backend's own value from a user's pick.
bool color_set_in_progress = false;

std::uint8_t component(double fraction) {
    double clamped = std::clamp(fraction, 0.0, 1.0);  // NaN stays NaN and becomes 0 below
    return saturating_cast<std::uint8_t>(std::round(clamped * 255.0));
}

void paint_swatch(const muxc::Border& swatch, Color color, bool show_alpha) {
    swatch.Background(mux::Media::SolidColorBrush(color));
    auto text = swatch.Child().try_as<muxc::TextBlock>();
    if (!text) return;
    Color ink = white_text_on(color) ? ::xaml::Windows::UI::Colors::White() : ::xaml::Windows::UI::Colors::Black();
    text.Foreground(mux::Media::SolidColorBrush(ink));
    text.Text(hstring_from_utf8(color_hex_text(color, show_alpha).c_str()));
}

}  // namespace

Color color_from_fractions(double red, double green, double blue, double alpha) {
    return ::xaml::Windows::UI::ColorHelper::FromArgb(component(alpha), component(red), component(green),
                                                      component(blue));
}

std::string color_hex_text(Color color, bool show_alpha) {
    char text[10];
    if (!show_alpha || color.A == 255)
        std::snprintf(text, sizeof text, "#%02x%02x%02x", color.R, color.G, color.B);
    else
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", color.R, color.G, color.B, color.A);
    return text;
}

bool white_text_on(Color color) {
    double luminance = (0.2126 * color.R + 0.7152 * color.G + 0.0722 * color.B) / 255.0;
    return luminance <= 0.55;
}

namespace body {

void* yat_colorpicker_xaml_new(double red, double green, double blue, double alpha, int32_t show_alpha,
                               const char* tooltip, uint64_t context, YatXamlColorFn callback) {
    Color color = color_from_fractions(red, green, blue, alpha);
    bool alpha_shown = show_alpha != 0;
    muxc::TextBlock text;
    text.Text(hstring_from_utf8(color_hex_text(color, alpha_shown).c_str()));
    text.FontFamily(mux::Media::FontFamily(u"Consolas"));
    muxc::Border swatch;
    swatch.CornerRadius(mux::CornerRadius{4, 4, 4, 4});
    swatch.Padding(mux::Thickness{10, 4, 10, 4});
    swatch.Child(text);
    paint_swatch(swatch, color, alpha_shown);

    muxc::ColorPicker picker;
    picker.IsAlphaEnabled(alpha_shown);
    picker.IsHexInputVisible(true);
    picker.Color(color);  // before the handler: creation reports nothing
    picker.ColorChanged([context, callback, swatch, alpha_shown](const muxc::ColorPicker&,
                                                                 const muxc::ColorChangedEventArgs& args) {
        run_contained([&] {
            Color picked = args.NewColor();
            paint_swatch(swatch, picked, alpha_shown);
            if (color_set_in_progress || callback == nullptr) return;
            callback(context, picked.R / 255.0, picked.G / 255.0, picked.B / 255.0, picked.A / 255.0);
        });
    });
    muxc::Flyout flyout;
    flyout.Content(picker);
    muxc::Button button;
    button.Content(swatch);
    button.Padding(mux::Thickness{0, 0, 0, 0});
    button.Flyout(flyout);
    if (tooltip != nullptr && *tooltip != '\0')
        muxc::ToolTipService::SetToolTip(button, ::xaml::box_value(hstring_from_utf8(tooltip)));
    return box_element(button);
}

void yat_colorpicker_xaml_set(void* element, double red, double green, double blue, double alpha) {
    auto button = element_of(element).try_as<muxc::Button>();
    if (!button) return;
    Color color = color_from_fractions(red, green, blue, alpha);
    auto flyout = button.Flyout().try_as<muxc::Flyout>();
    if (auto picker = flyout ? flyout.Content().try_as<muxc::ColorPicker>() : muxc::ColorPicker(nullptr)) {
        if (picker.Color() == color) return;
        bool was_setting = std::exchange(color_set_in_progress, true);
        try {
            picker.Color(color);
        } catch (...) {
            color_set_in_progress = was_setting;
            throw;
        }
        color_set_in_progress = was_setting;
    }
    // Shown with alpha exactly when not opaque, whatever the picker was made with.
    if (auto swatch = button.Content().try_as<muxc::Border>()) paint_swatch(swatch, color, color.A != 255);
}

}  // namespace body

}  // namespace yat::xaml
