// The pieces library's answers to the core's piece services: what descriptor
// modifiers defined in the core hand to this library (accessibility labels,
// rounded corners).
//
// `install_services` fills this thread's table in one call; run it on the UI thread
// before any piece is built (the launch does, tests do it themselves). It replaces
// a table installed before.
#pragma once

namespace yat::pieces {

void install_services();

}  // namespace yat::pieces
