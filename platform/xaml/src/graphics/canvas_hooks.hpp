// What the island's frame tick and render pass ask of drawing controls (canvas_control.cpp).
#pragma once

#include "model/node.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace xaml::impl {
// The frame: raises Draw on every drawing control shown in the island that needs it.
void canvas_frame(Node& island);
// Replays what the control's last Draw drew; nothing for another element.
void paint_canvas_control(yat::platform::gfx::Painter& p, const Node& element);
}  // namespace xaml::impl
