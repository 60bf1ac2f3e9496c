/*
 * Keeps the light and dark colour tables and decides which of them is in force while an element is
 * painted. Each table has a twin that differs in its text colour alone, for text on the accent. A
 * pointer of each thread names the current table; a LookScope moves it and puts the former one
 * back when it ends, so scopes must nest. The choice for an element comes from the nearest theme
 * request on it or above it, and from the application when there is none.
 */
#include "render/theme_look.hpp"

#include "model/properties.hpp"

namespace xaml::impl {

bool application_dark();  // resources.cpp

namespace gfx = yat::platform::gfx;

namespace {

// Alpha goes first in the colour: rgb(0x005FB8, 0x24) gives {0x24, 0x00, 0x5F, 0xB8}. Without a
// second argument the colour is opaque.
constexpr gfx::Color rgb(std::uint32_t v, std::uint8_t a = 0xFF) {
    return {a, static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Opaque where the toolkit's colours are translucent over the page, so text
// on them keeps the contrast measured against the page.
constexpr ThemeLook kLight{
    .dark = false,
    .text = rgb(0x1B1B1B),
    .control_fill = rgb(0xFBFBFB),
    .control_hover = rgb(0xF0F0F0),
    .control_pressed = rgb(0xE6E6E6),
    .control_border = rgb(0xD6D6D6),
    .input_fill = rgb(0xFFFFFF),
    .accent = rgb(0x005FB8),
    .on_accent = rgb(0xFFFFFF),
    .track = rgb(0xC4C4C4),
    .rim = rgb(0x8A8A8A),
    .row_hover = rgb(0x000000, 0x0F),
    .row_pressed = rgb(0x000000, 0x1A),
    .row_selected = rgb(0x005FB8, 0x24),
    .place_selected = rgb(0x000000, 0x09),
    .flyout_fill = rgb(0xF9F9F9),
    .flyout_border = rgb(0xBDBDBD),
    .focus_outer = rgb(0x1B1B1B),
    .focus_inner = rgb(0xFFFFFF),
    .selection_fill = rgb(0x005FB8),
    .selection_text = rgb(0xFFFFFF),
    .selection_unfocused = rgb(0xD6D6D6),
};

// A member left out of a designated initialiser is no error, so a new colour must be added to both
// tables by hand. The row tints do not mirror the light ones: here pressed (0x0B) is fainter than
// hover (0x12), there it is stronger.
constexpr ThemeLook kDark{
    .dark = true,
    .text = rgb(0xFFFFFF),
    .control_fill = rgb(0x2D2D2D),
    .control_hover = rgb(0x383838),
    .control_pressed = rgb(0x262626),
    .control_border = rgb(0x454545),
    .input_fill = rgb(0x1C1C1C),
    .accent = rgb(0x60CDFF),
    .on_accent = rgb(0x000000),
    .track = rgb(0x7A7A7A),
    .rim = rgb(0x9E9E9E),
    .row_hover = rgb(0xFFFFFF, 0x12),
    .row_pressed = rgb(0xFFFFFF, 0x0B),
    .row_selected = rgb(0x60CDFF, 0x30),
    .place_selected = rgb(0xFFFFFF, 0x0B),
    .flyout_fill = rgb(0x2C2C2C),
    .flyout_border = rgb(0x505050),
    .focus_outer = rgb(0xFFFFFF),
    .focus_inner = rgb(0x000000),
    .selection_fill = rgb(0x0078D4),  // light enough to stand off the dark page, dark enough under white
    .selection_text = rgb(0xFFFFFF),
    .selection_unfocused = rgb(0x4A4A4A),
};

// `look` is a copy, so the table passed in keeps its own text colour.
constexpr ThemeLook with_text(ThemeLook look, gfx::Color text) {
    look.text = text;
    return look;
}
// Text goes from 0x1B1B1B to white here, and from white to black in the dark twin.
constexpr ThemeLook kLightOnAccent = with_text(kLight, kLight.on_accent);
constexpr ThemeLook kDarkOnAccent = with_text(kDark, kDark.on_accent);

// Never null: it starts at the light table on each thread and is only ever pointed at one of the
// four constants.
thread_local const ThemeLook* current = &kLight;

}  // namespace

const ThemeLook& theme_look(bool dark) { return dark ? kDark : kLight; }
const ThemeLook& on_accent_look(bool dark) { return dark ? kDarkOnAccent : kLightOnAccent; }
// The reference is to a table, not to the pointer: one held across a change of scope still shows
// the former look.
const ThemeLook& current_look() { return *current; }

// Nothing means the element leaves the choice to those above it. The class is checked first
// because the property belongs to FrameworkElement.
std::optional<bool> requested_dark(const Node& element) {
    if (!class_is(element, mux::FrameworkElement::class_info())) return std::nullopt;
    auto theme = get_as<mux::ElementTheme>(element, P_FrameworkElement_RequestedTheme);
    if (theme == mux::ElementTheme::Default) return std::nullopt;
    return theme == mux::ElementTheme::Dark;
}

bool actual_dark(const Node& element) {
    if (auto own = requested_dark(element)) return *own;
    // The nearest request wins: a Light element inside a Dark panel is light, and so is what lies
    // below it without a request.
    for (NodePtr n = parent_of(element); n; n = parent_of(*n))
        if (auto own = requested_dark(*n)) return *own;
    return application_dark();
}

LookScope::LookScope(const Node& element) : LookScope(actual_dark(element)) {}
// `saved_` is set before the body overwrites `current`; a dark scope opened inside a light one
// thus returns to light.
LookScope::LookScope(bool dark, bool on_accent) : saved_(current) {
    current = on_accent ? &on_accent_look(dark) : &theme_look(dark);
}
// Must run on the thread that opened the scope, since `current` is that thread's own.
LookScope::~LookScope() { current = saved_; }

}  // namespace xaml::impl
