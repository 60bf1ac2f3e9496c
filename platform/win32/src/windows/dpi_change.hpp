// Where a top-level window stands after its DPI changed: its client keeps its
// size in 96-DPI units and its top-left on the screen, and the whole window is
// fitted into the work area of the monitor it lands on.
//
// The size in units is the one to keep, not the pixels a fit left: a window
// shrunk to fit at 192 takes its whole size back at 96. The window keeps the
// units it was given until its size changes otherwise.
#pragma once

#include <span>

#include "system/monitors.hpp"
#include "yat/platform/win32/messages.hpp"

namespace yat::platform::win32 {

// `rect` shifted, then shrunk, into the work area of the monitor in `monitors`
// sharing most of it (else the nearest); as it is without monitors.
RECT fitted_to_work_area(RECT rect, std::span<const DisplayMonitor> monitors);

// The outer rectangle for a client of `units` (96-DPI units) at `dpi` whose
// top-left stays at `client_origin`, with `frame` the insets from the client's
// edges to the outer ones at `dpi`; shifted, then shrunk, into the work area of
// the monitor in `monitors` sharing most of it (else the nearest).
RECT rect_at_dpi(POINT client_origin, SIZE units, UINT dpi, const RECT& frame,
                 std::span<const DisplayMonitor> monitors);

}  // namespace yat::platform::win32
