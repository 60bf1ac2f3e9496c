// The default control styles' colours in the light and the dark theme: what an
// element paints where its own brushes are unset. The render pass picks the
// look of each subtree from its ActualTheme, so a RequestedTheme set on a root
// re-themes everything below it at the next frame.
// The one trap: a brush set on an element always wins; only unset ones follow
// the theme, as with the toolkit's own styles.
#pragma once

#include "model/node.hpp"
#include "yat/platform/gfx/geometry.hpp"

namespace xaml::impl {

struct ThemeLook {
    bool dark = false;
    yat::platform::gfx::Color text;            // body text, glyph icons
    yat::platform::gfx::Color control_fill;    // buttons and text boxes at rest
    yat::platform::gfx::Color control_hover;   // ... under the pointer
    yat::platform::gfx::Color control_pressed; // ... while pressed
    yat::platform::gfx::Color control_border;
    yat::platform::gfx::Color input_fill;      // a focused text box
    yat::platform::gfx::Color accent;          // selection, checked parts, the focused box's underline
    yat::platform::gfx::Color on_accent;       // text and dots on the accent
    yat::platform::gfx::Color track;           // an unfilled slider or bar
    yat::platform::gfx::Color rim;             // an unchecked radio button or switch
    yat::platform::gfx::Color row_hover;       // a list or menu row under the pointer
    yat::platform::gfx::Color row_pressed;
    yat::platform::gfx::Color row_selected;
    // A navigation pane's selected place: a neutral fill, on which the places'
    // tinted symbols keep 3:1; the accent pill beside it marks the choice.
    yat::platform::gfx::Color place_selected;
    yat::platform::gfx::Color flyout_fill;     // menus, flyouts, tool tips
    yat::platform::gfx::Color flyout_border;
    yat::platform::gfx::Color focus_outer;     // the keyboard focus ring's two strokes
    yat::platform::gfx::Color focus_inner;
    yat::platform::gfx::Color selection_fill;      // selected text in a focused box ...
    yat::platform::gfx::Color selection_text;      // ... drawn in this over it
    yat::platform::gfx::Color selection_unfocused; // the selection a box keeps while another has focus
};

const ThemeLook& theme_look(bool dark);
// The same look with its text in the colour that reads on the accent (a checked toggle's).
const ThemeLook& on_accent_look(bool dark);
// The look of the subtree being painted; the light look outside a paint.
const ThemeLook& current_look();

// Makes the element's ActualTheme the current look until destroyed; the
// earlier look comes back then.
class LookScope {
public:
    explicit LookScope(const Node& element);
    explicit LookScope(bool dark, bool on_accent = false);
    ~LookScope();
    LookScope(const LookScope&) = delete;
    LookScope& operator=(const LookScope&) = delete;

private:
    const ThemeLook* saved_;
};

// The element's own RequestedTheme, when it sets one.
std::optional<bool> requested_dark(const Node& element);
// The element's ActualTheme, from itself up to the application.
bool actual_dark(const Node& element);

}  // namespace xaml::impl
