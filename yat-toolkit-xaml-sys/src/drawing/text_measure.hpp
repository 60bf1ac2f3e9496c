// Text the framework draws itself: the font a measure or a canvas text command
// asks for, and the one measure of a run of text. Measuring and painting take
// the same font from `drawing_font` and lay out through the renderer's one text
// layout, so what is measured is what is painted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "yat/platform/gfx/text.hpp"

namespace yat::xaml {

// The font of a size, weight (0: 400), italic flag and family (empty: "Segoe UI",
// which the renderer draws with DejaVu Sans). Nothing when the platform would
// refuse it: a size that is not a positive finite single-precision number, or a
// weight outside 1 to 999.
std::optional<platform::gfx::FontSpec> drawing_font(double size, std::int32_t weight, bool italic,
                                                    std::string_view family);

// Layout width and height, the first line's baseline, the cap height (the ink
// height of "H"), then the ink box's x, y, width and height; all in single
// precision widened, as the platform answers them. No wrapping: lines break
// only at line feeds.
using TextMeasure = std::array<double, 8>;
TextMeasure measure_text_run(std::string_view text, const platform::gfx::FontSpec& font);

}  // namespace yat::xaml
