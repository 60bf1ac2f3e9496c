// Buttons: creation and clicks, text or icon-and-label content, the style
// kinds and the prominent look on top of them.
//
// The look is rebuilt from the four tables below whenever one operation
// touches it, in a fixed order: style, then padding, then prominence, so any
// sequence of calls ends in the same look as the last calls alone would give.
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "buttons/button_records.hpp"
#include "icons/item_icon.hpp"
#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "theme/brushes.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// Keyed by handle address, so entries must go with the handle, or a new button at the same address
// would inherit them.
struct ButtonTables {
    std::set<void*> icon_only;
    std::set<void*> plain;
    std::map<void*, std::pair<std::uint32_t, std::uint32_t>> tints;  // background, foreground
    // Holds false as well as true, which lets recorded_prominence tell "switched off" from "never
    // set".
    std::map<void*, bool> prominent;
};

ButtonTables& tables() {
    static ButtonTables state;
    return state;
}

// The template's brushes that would otherwise draw a plain button's frame.
constexpr const char16_t* kPlainOverrides[] = {u"ButtonBackgroundDisabled", u"ButtonBorderBrushDisabled",
                                               u"ButtonBorderBrushPointerOver", u"ButtonBorderBrushPressed"};

// Null for elements that are not a Button. ToggleButton is a sibling class in XAML, so the text,
// content and style calls leave toggles alone.
muxc::Button button_of(void* handle) { return element_of(handle).try_as<muxc::Button>(); }

// Reads the tables, so callers update `plain` and `icon_only` first. Just the combination of both
// gets the tight padding; clearing the local value in other cases lets the style's padding show
// again.
void apply_button_padding(void* handle, const muxc::Button& button) {
    if (tables().plain.contains(handle) && tables().icon_only.contains(handle))
        button.Padding({3, 3, 3, 3});
    else
        button.ClearValue(muxc::Control::PaddingProperty());
}

void apply_button_prominence(void* handle, const muxc::Button& button, bool prominent) {
    if (prominent) {
        // A resource that is missing or not a brush leaves that colour as it was.
        if (auto brush = application_resource(u"SystemControlHighlightAccentBrush").try_as<mux::Media::Brush>())
            button.Background(brush);
        if (auto brush = application_resource(u"SystemControlHighlightAltChromeWhiteBrush").try_as<mux::Media::Brush>())
            button.Foreground(brush);
        return;
    }
    // Local values win over style setters, so clearing them is what lets an accent style show
    // again. A tinted or plain button has its colours set locally and needs them written back
    // below.
    button.ClearValue(muxc::Control::BackgroundProperty());
    button.ClearValue(muxc::Control::ForegroundProperty());
    // Prominence off gives back the look the style chose, not the default one.
    if (auto tint = tables().tints.find(handle); tint != tables().tints.end()) {
        button.Background(solid_brush_from_argb(tint->second.first));
        button.Foreground(solid_brush_from_argb(tint->second.second));
    } else if (tables().plain.contains(handle)) {
        // ARGB 0 has zero alpha, so the background is fully transparent.
        button.Background(solid_brush_from_argb(0));
    }
}

}  // namespace

// A table added to ButtonTables needs its erase here too.
void forget_button(void* handle) {
    tables().icon_only.erase(handle);
    tables().plain.erase(handle);
    tables().tints.erase(handle);
    tables().prominent.erase(handle);
}

std::optional<bool> recorded_prominence(void* handle) {
    auto found = tables().prominent.find(handle);
    if (found == tables().prominent.end()) return std::nullopt;
    return found->second;
}

namespace body {

// A null callback gives a button without a click handler. The handler keeps `context` as a bare
// number and hands it back unchanged.
void* yat_xaml_button_new(const char* label, uint64_t context, YatXamlContextFn callback) {
    muxc::Button button;
    button.Content(::xaml::box_value(hstring_from_utf8(label)));
    if (callback != nullptr)
        button.Click([context, callback](const ::xaml::IInspectable&, const mux::RoutedEventArgs&) { callback(context); });
    return box_element(button);
}

void yat_xaml_button_set_text(void* element, const char* label) {
    muxc::Button button = button_of(element);
    if (!button) return;
    button.Content(::xaml::box_value(hstring_from_utf8(label)));
    // Text content ends the icon-only state, so a plain button loses its tight padding with the
    // call below.
    tables().icon_only.erase(element);
    apply_button_padding(element, button);
}

void yat_xaml_button_set_content(void* element, const char* label, const char* glyph, const char* image,
                                 const char* vector, int32_t icon_only) {
    muxc::Button button = button_of(element);
    if (!button) return;
    muxc::IconElement icon = make_item_icon(glyph, image, vector);
    // Icon-only holds just when an icon was really made: with `icon_only` 1 but no icon, the label
    // is shown, so the button does not end up blank.
    bool shows_icon_only = icon_only != 0 && icon;
    muxc::StackPanel panel;
    panel.Orientation(muxc::Orientation::Horizontal);
    panel.Spacing(6);
    if (icon) panel.Children().Append(icon);
    if (!shows_icon_only) {
        muxc::TextBlock text;
        text.Text(hstring_from_utf8(label));
        panel.Children().Append(text);
    }
    button.Content(panel);
    if (shows_icon_only)
        tables().icon_only.insert(element);
    else
        tables().icon_only.erase(element);
    apply_button_padding(element, button);
    // The content is a panel and not a string, so the label is given to screen readers explicitly,
    // unless the handle is marked as having its own accessibility label.
    if (!static_cast<ElementHandle*>(element)->has_accessibility_label)
        mux::Automation::AutomationProperties::SetName(button, hstring_from_utf8(label));
    // An icon-only button shows its label as a tooltip; null removes one left from earlier
    // content.
    muxc::ToolTipService::SetToolTip(button, shows_icon_only ? ::xaml::box_value(hstring_from_utf8(label)) : nullptr);
}

// Style 2 is the accent style, 3 the tinted pair and 4 plain; other values keep the default look.
// `background` and `foreground` are used by style 3 alone.
void yat_xaml_button_set_style(void* element, int32_t style, uint32_t background, uint32_t foreground) {
    muxc::Button button = button_of(element);
    if (!button) return;
    // Starts from a bare button, so nothing of the previous style remains, whichever style it was.
    button.ClearValue(muxc::Control::BackgroundProperty());
    button.ClearValue(muxc::Control::ForegroundProperty());
    button.ClearValue(muxc::Control::BorderBrushProperty());
    button.ClearValue(mux::FrameworkElement::StyleProperty());
    tables().tints.erase(element);
    tables().plain.erase(element);
    // Entries in the button's own resources take precedence over the theme's when its template
    // looks up a brush, so the change stays with this one button.
    mux::ResourceDictionary resources = button.Resources();
    for (const char16_t* key : kPlainOverrides) {
        auto boxed_key = ::xaml::box_value(key);
        if (style == 4)
            resources.Insert(boxed_key, solid_brush_from_argb(0));
        else if (resources.HasKey(boxed_key))
            resources.Remove(boxed_key);
    }
    if (style == 4) {
        // Recorded before apply_button_padding runs, which reads this table.
        tables().plain.insert(element);
        button.Background(solid_brush_from_argb(0));
        button.BorderBrush(solid_brush_from_argb(0));
    }
    apply_button_padding(element, button);
    if (style == 2) {
        if (auto accent = application_resource(u"AccentButtonStyle").try_as<mux::Style>()) button.Style(accent);
    } else if (style == 3) {
        // Kept so that switching prominence off later can restore these two colours.
        tables().tints[element] = {background, foreground};
        button.Background(solid_brush_from_argb(background));
        button.Foreground(solid_brush_from_argb(foreground));
    }
    // Comes last because prominence overrides the colours just set. A recorded false needs no
    // work, as the style's own look is already in place.
    if (auto found = tables().prominent.find(element); found != tables().prominent.end() && found->second)
        apply_button_prominence(element, button, true);
}

void yat_xaml_button_set_prominent(void* element, int32_t prominent) {
    // A toggle button shows prominence as its checked state.
    if (auto toggle = element_of(element).try_as<muxc::Primitives::ToggleButton>()) {
        // Recorded for toggles too, but their brushes stay untouched and the tables' styles play
        // no part.
        tables().prominent[element] = prominent != 0;
        toggle.IsChecked(prominent != 0);
        return;
    }
    muxc::Button button = button_of(element);
    if (!button) return;
    // Recorded as well as applied, so a later style change can put the prominent look back on top.
    tables().prominent[element] = prominent != 0;
    apply_button_prominence(element, button, prominent != 0);
}

}  // namespace body

}  // namespace yat::xaml
