// What the render pass paints of an element's composition visuals (composition.cpp).
#pragma once

#include <optional>

#include "model/node.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace xaml::impl {
// Before the element's content: the Clip of its own visual.
void clip_to_element_visual(yat::platform::gfx::Painter& p, const Node& element);
// After its content: its child visual (brush and drop shadow).
void paint_child_visual(yat::platform::gfx::Painter& p, const Node& element);
// Whether the element has visuals of its own, which may paint outside its box.
bool has_element_visual(const Node& element);
// Where its child visual paints, its shadow included, in the element's
// coordinates; nothing when it has no child visual that paints.
std::optional<yat::platform::gfx::Rect> child_visual_box(const Node& element);
}  // namespace xaml::impl
