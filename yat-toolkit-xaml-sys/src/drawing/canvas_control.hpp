// The canvas element: a content control holding a grid holding the drawing
// control, which repaints its display list on every Draw; and the offscreen
// render of a display list into the bitmap cache.
//
// UI thread only. A canvas's state is held by the canvas map; the Draw
// handler holds it weakly, so a Draw after release paints nothing.
#pragma once

#include <cstdint>

namespace yat::xaml {

// Unsubscribes Draw, detaches the drawing control and forgets the canvas.
void forget_canvas(void* handle);

}  // namespace yat::xaml
