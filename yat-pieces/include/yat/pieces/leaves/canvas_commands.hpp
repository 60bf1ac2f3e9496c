// Steps that build a canvas's command list.
//
// A canvas keeps its commands in a derived value and redraws only when the new
// list differs from the last one (`CanvasCommand`'s `==`); so a step that resolves
// a theme colour reads the theme tracked, and a list built with a colour the new
// theme leaves unchanged compares equal and draws nothing. UI thread only.
#pragma once

#include <vector>

#include "yat/spec/canvas.hpp"

namespace yat::pieces {

// Appends a stroke of `shape`: solid, the colour resolved against the current
// theme (adaptive and themed colours; a literal one as it is), no dashes, miter
// limit 10, butt caps, miter joins.
void stroke_shape(std::vector<spec::CanvasCommand>& commands, spec::CanvasShape shape, const spec::Color& color,
                  double width);

}  // namespace yat::pieces
