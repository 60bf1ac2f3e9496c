// The colour picker's swatch: colours from the backend's fractions, their hex
// text, and the text colour that stays readable on a fill.
//
// The text colour follows its own linear luminance with 0.55 as the border,
// not the design spec's contrast rule: the swatch keeps the look users know
// from the platform's own swatches.
#pragma once

#include <string>

#include "yat/platform/xaml/pickers.hpp"

namespace yat::xaml {

// Each fraction clamped to 0..1, times 255, rounded half away from zero; NaN is 0.
::xaml::Windows::UI::Color color_from_fractions(double red, double green, double blue, double alpha);
// "#rrggbb", or "#rrggbbaa" when alpha is shown and the colour is not opaque.
std::string color_hex_text(::xaml::Windows::UI::Color color, bool show_alpha);
// White text on fills whose luminance is at most 0.55, black above.
bool white_text_on(::xaml::Windows::UI::Color color);

}  // namespace yat::xaml
