// Painting a display list with the drawing library: the state commands keep
// (transform, clips, shadow and blend mode, saved and restored together), the
// command state the next drawing command uses and clears (stops, stroke
// style, font, instance positions, image source), and the effect wrapper that
// records a drawing for its shadow or blend mode.
//
// UI thread only. The trap: blend modes 1 to 5 blend against what the canvas
// already holds, so a list that uses one is painted whole into an offscreen
// surface and copied at the end; modes 6 and 7 paint straight onto the target.
#pragma once

#include <memory>

#include "drawing/display_list.hpp"
#include "yat/platform/gfx/win2d.hpp"

namespace yat::xaml {

// A canvas's offscreen surfaces, kept from paint to paint while they fit.
struct CanvasScratch {
    std::shared_ptr<platform::gfx::win2d::CanvasRenderTarget> a, b;
};

// Paints `list` at `scale` on a canvas of width x height; the scratch may be
// null (temporary surfaces then). Failures of the drawing library propagate.
void paint_canvas(platform::gfx::win2d::CanvasDrawingSession& session, const CanvasDisplayList& list, double width,
                  double height, float scale, CanvasScratch* scratch);

}  // namespace yat::xaml
