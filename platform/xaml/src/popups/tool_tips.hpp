// Tool tips: the text ToolTipService gives an element (and a compact navigation
// strip gives its places: their names), shown over the island once the mouse
// has rested on the element for the system's hover time, in the element's
// theme, near the pointer and inside the island.
//
// A tip goes when the pointer leaves its element or the window, on a press, a
// key or the wheel, and when the window is deactivated; after such a dismissal
// it stays away until the pointer rests on another element. A tip whose
// element leaves the tree goes at the next frame. The rest is timed by a window
// timer of the island's own, never by counting frames: an idle island need not
// tick for the tip to come. A shown tip runs no timer.
#pragma once

#include "hosting/island.hpp"

namespace xaml::impl {

// The mouse moved over the island to (x, y), onto `hit`; also called when
// content moving under a resting pointer hands the hover on, and with no `hit`
// when the mouse leaves the window.
void tool_tip_pointer(Node& island, const NodePtr& hit, double x, double y);
// A press, a key, the wheel or the window's deactivation: the tip goes.
void dismiss_tool_tip(Node& island);

}  // namespace xaml::impl
