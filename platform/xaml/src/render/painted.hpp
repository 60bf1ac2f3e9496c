// What the render pass paints where, and in what order: shared by the pass
// (render.cpp) and the damage an island keeps of its picture (damage.hpp).
#pragma once

#include <algorithm>
#include <vector>

#include "model/node.hpp"
#include "yat/platform/gfx/geometry.hpp"

namespace xaml::impl {

// The box round both; an empty `a` adds nothing.
inline yat::platform::gfx::Rect united(yat::platform::gfx::Rect a, yat::platform::gfx::Rect b) {
    if (a.width <= 0 || a.height <= 0) return b;
    const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}
inline yat::platform::gfx::Rect widened(yat::platform::gfx::Rect r, double by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// Rows of lists, navigation panes and menus: a fill for hover, press and selection.
bool is_row(const Node& n);
// `n` and its ancestors, from `n` up.
std::vector<const Node*> with_ancestors(const NodePtr& n);
// The children of `n` in the order they are painted: higher ZIndex over
// lower, then later over earlier, as hit testing finds them.
std::vector<const Node*> paint_order(const Node& n);
// What `n` paints itself, in its coordinates: its box, and what its look draws
// beyond it (a focus ring, a flyout's shadow, a path's geometry and stroke, an
// icon's glyph, a child visual and its shadow).
yat::platform::gfx::Rect own_painted_box(const Node& n, const Node* focused);
// Whether what lies below `n` is painted inside `n`'s box alone, the paint
// clipping it there: a scroll viewer's viewport and a viewbox.
bool paints_below_in_its_box(const Node& n);
// The box round `r` as `m` maps it.
yat::platform::gfx::Rect mapped(const yat::platform::gfx::Matrix& m, yat::platform::gfx::Rect r);
// The transform from `n`'s coordinates to its parent's, as the render pass
// applies it: its render transform, then its place.
yat::platform::gfx::Matrix local_transform(const Node& n);

}  // namespace xaml::impl
