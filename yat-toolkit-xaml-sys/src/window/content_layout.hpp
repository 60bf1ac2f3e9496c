// What every shim window does on WM_SIZE: the island fitted to the client
// area, the top bars and content placed, and the state change reported.
#pragma once

#include <utility>

#include "window/window_records.hpp"

namespace yat::xaml {

void fit_island(const ShimWindow& window);
// Hands the window's focus on to its island; false while there is none.
bool focus_island(const ShimWindow* window);
// Places menu bar, toolbar and content; answers the content size in DIPs, rounded.
// Once a toolbar showed, its row keeps its height without one (`toolbar_row`).
std::pair<std::uint32_t, std::uint32_t> layout_window_content(ShimWindow& window);
// WM_DPICHANGED: a window in its normal state takes the rectangle suggested at
// the new DPI, so it keeps its size in DIPs (its WM_SIZE lays it out again);
// a maximised, minimised or full-screen one keeps its place, and the place it
// comes back to is rescaled (by the window layer, or on leaving full screen).
// Either way its caller lays the content out again, in DIPs of the new size.
void take_suggested_rect(HWND window, LPARAM suggested);
// From WM_SIZE's size type: tells the window state handler when the state changed.
void report_window_state(HWND window, WPARAM size_type);
// 1 minimised, 3 full screen, 2 maximised, else 0.
std::int32_t query_window_state(HWND window);
// The window state handler, when set.
void notify_window_state(HWND window, std::int32_t state);

// Waits, dispatching every message but posted calls, until the root raised
// Loaded or `limit_ms` passed.
void wait_until_loaded(const muxc::Canvas& root, std::uint64_t limit_ms);

}  // namespace yat::xaml
