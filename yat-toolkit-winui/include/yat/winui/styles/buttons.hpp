// Button looks, button content, image tints and label fonts.
//
// A tinted button whose colour follows the theme, and an image tint that does,
// keep themselves current through their theme observer slots. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/spec/font.hpp"
#include "yat/spec/menu_entry.hpp"

namespace yat::winui {

using core::NativeHandle;

// The shim's style code of a look: plain looks 0, 1, 2, 3 and 4 send 0, 1, 2, 0
// and 4; the tinted look sends 3.
std::int32_t button_style_code(const core::ButtonStyle& style) noexcept;
// Background (the tint, else transparent) and its contrasting foreground.
void apply_button_style(NativeHandle button, const core::ButtonStyle& style);
// A symbol sends its glyph; a named icon sends its name.
void set_button_content(NativeHandle button, std::string_view label, const std::optional<spec::MenuImage>& icon,
                        bool icon_only);
// An absent tint counts as a literal transparent black.
void apply_image_tint(NativeHandle image, const std::optional<spec::Color>& tint);

struct LabelFont {
    double size = 0.0;
    std::int32_t weight = 400;
    bool italic = false;
    bool tabular_digits = false;
    friend bool operator==(const LabelFont&, const LabelFont&) = default;
};
// The preset's size and default weight (custom styles their own size, 400); an
// explicit weight replaces the default, its nine values mapping to 200, 100,
// 300 ... 900 in declaration order.
LabelFont label_font(const spec::TextStyle& style);

}  // namespace yat::winui
