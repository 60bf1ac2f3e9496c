/*
 * Composes small XAML styles as text, parses them and puts them on card controls, painting fixed
 * colours where a style is null. Each apply method asks CardStyles::style for its slot; the first
 * request goes through load_slot, theme_setter and build_style, and later ones read the stored
 * result. A null style is the one failure signal, and each caller answers it with its own
 * fallback. card_styles hands out a separate cache per thread, so call it on the thread that owns
 * the controls.
 */
#include "settings/card_styles.hpp"

#include "host/text.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml::settings {

namespace {

using Colour = ::xaml::Windows::UI::Color;

// Splits 0xAARRGGBB into the alpha, red, green and blue order of Color: 0xB3FFFFFF gives alpha
// 0xB3, about 70 percent, over white.
constexpr Colour argb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

struct Fallback {
    Colour light;
    Colour dark;
    // Asks for the mode on each call, so picking again after a theme change can give the other
    // colour.
    Colour pick() const { return yat_xaml_is_dark_mode() != 0 ? dark : light; }
};
constexpr Fallback card_background{argb(0xB3FFFFFF), argb(0x0FFFFFFF)};
constexpr Fallback card_stroke{argb(0x0F000000), argb(0x19000000)};
constexpr Fallback critical_colour{argb(0xFFC42B1C), argb(0xFFFF99A4)};
constexpr Fallback secondary_colour{argb(0x9E000000), argb(0xC5FFFFFF)};

mux::Media::SolidColorBrush solid(const Fallback& colour) { return mux::Media::SolidColorBrush(colour.pick()); }

// Only colours are set here; border thickness and corner radius come from the code that builds the
// card.
std::string card_setters() {
    return theme_setter("BorderBrush", "CardStrokeColorDefaultBrush") +
           theme_setter("Background", "CardBackgroundFillColorDefaultBrush");
}

// Each target type must match the control its apply method receives, because XAML rejects a style
// made for an unrelated type.
mux::Style load_slot(CardStyle slot) {
    switch (slot) {
        case CardStyle::card_button: return build_style("Button", card_setters());
        case CardStyle::card_border: return build_style("Border", card_setters());
        case CardStyle::critical_text:
            return build_style("TextBlock", theme_setter("Foreground", "SystemFillColorCriticalBrush"));
        case CardStyle::secondary_text:
            return build_style("TextBlock", theme_setter("Foreground", "TextFillColorSecondaryBrush"));
        case CardStyle::secondary_icon:
            return build_style("FontIcon", theme_setter("Foreground", "TextFillColorSecondaryBrush"));
    }
    // Reached only for a value outside the enumeration; callers treat it like a failed load.
    return mux::Style(nullptr);
}

// Sets the fallback card colours now and again on every theme change; a
// failing change keeps the colours it had.
template <class Element>
void follow_fallback_card_colours(const Element& element) {
    // Captures nothing and paints the element it is given, so the handler below does not keep its
    // own element alive.
    auto paint = [](const Element& target) {
        target.Background(solid(card_background));
        target.BorderBrush(solid(card_stroke));
    };
    // Outside the try block, so a failure of the first painting reaches the caller, unlike one
    // during a theme change.
    paint(element);
    element.ActualThemeChanged([paint](const mux::FrameworkElement& sender, const ::xaml::IInspectable&) {
        try {
            paint(sender.as<Element>());
        } catch (...) {
            // The element keeps its previous colours.
        }
    });
}

}  // namespace

// Neither argument is escaped, so pass plain property and resource names, as load_slot does.
std::string theme_setter(std::string_view property, std::string_view resource_key) {
    std::string text = "<Setter Property=\"";
    text += property;
    text += "\" Value=\"{ThemeResource ";
    text += resource_key;
    text += "}\"/>";
    return text;
}

mux::Style build_style(std::string_view target_type, std::string_view setters) {
    std::string text = "<Style xmlns=\"";
    // The parser needs this default namespace to recognise Style, Setter and the target type.
    text += presentation_namespace;
    text += "\" TargetType=\"";
    text += target_type;
    text += "\">";
    text += setters;
    text += "</Style>";
    try {
        // Text that fails to parse throws and is caught below; text that loads as something other
        // than a Style gives null through try_as. Callers see the same result.
        return mux::Markup::XamlReader::Load(hstring_from_utf8(text.c_str())).try_as<mux::Style>();
    } catch (...) {
        return mux::Style(nullptr);
    }
}

mux::Style CardStyles::style(CardStyle slot) {
    // The slot's value is its array index, so a new slot also needs both arrays in the header
    // enlarged.
    const auto index = static_cast<std::size_t>(slot);
    if (!tried_[index]) {
        // Set before loading, so a load that throws also counts as tried and is not repeated.
        tried_[index] = true;
        ++loads_;
        styles_[index] = load_slot(slot);
    }
    return styles_[index];
}

void CardStyles::apply_card_button(const muxc::Button& button) {
    // With no padding and stretched content, the card's grid fills the button and sets its own
    // insets.
    button.Padding(mux::ThicknessHelper_FromUniformLength(0));
    button.HorizontalContentAlignment(mux::HorizontalAlignment::Stretch);
    button.VerticalContentAlignment(mux::VerticalAlignment::Stretch);
    button.BorderThickness(mux::ThicknessHelper_FromUniformLength(1));
    button.CornerRadius(mux::CornerRadiusHelper_FromUniformRadius(4));
    if (mux::Style loaded = style(CardStyle::card_button))
        button.Style(loaded);
    else
        follow_fallback_card_colours(button);
}

// The border's thickness and corners are left to the caller; only the colours are applied.
void CardStyles::apply_chrome(const muxc::Border& border) {
    if (mux::Style loaded = style(CardStyle::card_border))
        border.Style(loaded);
    else
        follow_fallback_card_colours(border);
}

void CardStyles::critical_text(const muxc::TextBlock& text) {
    if (mux::Style loaded = style(CardStyle::critical_text))
        text.Style(loaded);
    else
        text.Foreground(solid(critical_colour));
}

void CardStyles::secondary_text(const muxc::TextBlock& text) {
    if (mux::Style loaded = style(CardStyle::secondary_text))
        text.Style(loaded);
    else
        text.Foreground(solid(secondary_colour));
}

void CardStyles::secondary_icon(const muxc::FontIcon& icon) {
    if (mux::Style loaded = style(CardStyle::secondary_icon))
        icon.Style(loaded);
    else
        icon.Foreground(solid(secondary_colour));
}

CardStyles& card_styles() {
    // Destroyed with its thread, on the thread its styles belong to.
    thread_local CardStyles instance;
    return instance;
}

}  // namespace yat::xaml::settings
