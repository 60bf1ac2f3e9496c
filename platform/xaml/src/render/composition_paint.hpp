// What the render pass paints of an element's composition visuals (composition.cpp).
#pragma once

#include "model/node.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace xaml::impl {
// Before the element's content: the Clip of its own visual.
void clip_to_element_visual(yat::platform::gfx::Painter& p, const Node& element);
// After its content: its child visual (brush and drop shadow).
void paint_child_visual(yat::platform::gfx::Painter& p, const Node& element);
// Whether the element has visuals of its own, which may paint outside its box.
bool has_element_visual(const Node& element);
}  // namespace xaml::impl
