// Painting a laid-out text on a cairo context, with the faces it was measured with.
#pragma once

#include <cairo.h>

#include "yat/platform/gfx/text.hpp"

namespace yat::platform::gfx {

void paint_text(cairo_t* cr, const TextLayout& text, Point origin, const Brush& brush);

}  // namespace yat::platform::gfx
