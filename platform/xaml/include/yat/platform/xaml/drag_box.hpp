// The drag box: how far a pointer may stray, in the island's units, and still
// count as where it was. A press released inside it is a tap, not a drag; a
// second press inside the first one's is a double tap (or double click in
// text); a held contact inside it stays held; leaving it starts a drag.
//
// The system answers the box (SM_CXDRAG, SM_CYDRAG) in pixels at a DPI, while
// pointer points reach the island in its own units: the box is taken at the
// window's DPI and divided by the island's scale, so a person moves the same
// distance on the screen at 1x and at 2x. The trap: never compare an island's
// point with GetSystemMetrics directly; at 2x that box is twice as wide.
#pragma once

#include <cmath>

namespace yat::platform::xaml {

struct DragBox {
    double width = 0;   // the farthest a point may stray left or right
    double height = 0;  // and up or down
    bool holds(double dx, double dy) const { return std::abs(dx) <= width && std::abs(dy) <= height; }
};

// `scale` is the island's RasterizationScale (its window's DPI / 96).
DragBox drag_box(double scale);

}  // namespace yat::platform::xaml
