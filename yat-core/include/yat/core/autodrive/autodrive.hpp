// Autodrive: a short script in `YAT_AUTODRIVE` that drives a freshly launched
// application without the automation server. The launch posts it to run on the UI
// thread 800 ms after launch.
//
// Steps are separated by ";" (empty ones skipped) and run in order, in one call.
// A step is id:action[:value], split at its first two colons (the value keeps any
// further ones); the id names an element. The events go to the node through the
// core's event queue, as if the backend had reported them:
//
//     id:tap             Tap at the node's centre (nothing without a frame)
//     id:press           Pressed
//     id:drag[:dx:dy]    Drag began at the centre, changed and ended moved by (dx, dy)
//     id:text:value      the node's text set, then TextChanged
//     id:value:number    ValueChanged (0 for an unparsable number)
//     id:toggle:flag     Toggled, on exactly for "true"
//     id:select:index    Selected (-1 for anything but an optionally signed integer)
//     shot:path          the main window's snapshot written to the path
//
// An unknown action, or one whose value is missing, does nothing. Unknown ids and
// failed snapshots are logged and skipped.
#pragma once

#include <string>
#include <string_view>

#include "yat/base/keys.hpp"

namespace yat::core {

void autodrive(std::string_view script);

// Sets the node's text as a user would, then posts TextChanged with it.
void inject_text(NodeId node, std::string text);

}  // namespace yat::core
