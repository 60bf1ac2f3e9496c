// What a window shows: its paint source, the capture of its picture, and the
// display that shows it when there is one.
//
// A top-level window's client area is drawn by its paint source (the XAML
// island, or a test pattern) into ARGB32 pixels: cairo's format, premultiplied
// alpha, 0xAARRGGBB in a native `uint32_t`, rows of `width` pixels top-down.
// `capture_window` puts that client on an opaque backdrop (#F3F3F3, #202020 in
// the dark theme) under the strip above the client (the title strip, 31 px at
// 96 DPI for a captioned window, scaled); the side and bottom frame are left out.
//
// With a display (`DISPLAY` set and reachable when the first window shows), each
// visible top-level window is also an X11 window of its client's size that shows
// the client part of that capture, at most 60 times a second, and whose pointer,
// wheel, key, resize, focus and close input comes back through `inject`.
//
// Threads: the source runs on the window's thread, with the window layer's lock
// released, when the thread retrieves messages (GetMessageW, PeekMessageW) or
// captures; so it may read the island's state without a lock of its own. A
// source must only draw: no window calls from inside it.
// The trap: a changed picture is not noticed by itself; its owner calls
// `invalidate_picture` after changing what the source draws.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "yat/platform/win32/messages.hpp"

extern "C" {
// Returns when the calling thread's queue has something to retrieve (a posted,
// sent or input message, a paint, a due timer or picture); may return early, so
// callers look with PeekMessageW and wait again.
BOOL WaitMessage();
}

namespace yat::platform::win32 {

// Draws the client into `pixels` (width * height, cleared to transparent), at the
// window's `dpi`.
using PaintSource = std::function<void(std::uint32_t* pixels, int width, int height, UINT dpi)>;

// The window's source, replacing any earlier one; an empty function for none (the
// backdrop shows). Window's thread only.
void set_paint_source(HWND window, PaintSource source);
// The source draws something else now: the display shows it at the next frame.
// Any thread.
void invalidate_picture(HWND window);

// A source for tests: a fixed picture of the size it is given, with partly
// transparent parts, so the backdrop counts.
PaintSource test_pattern();

struct WindowCapture {
    int width = 0;       // the client's width
    int height = 0;      // the strip and the client
    int client_top = 0;  // the strip's height: where the client starts
    std::vector<std::uint32_t> pixels;  // opaque 0xFFRRGGBB, rows top-down
};
// The window's picture now, drawn by its source. Window's thread only; nothing
// for a window that is gone or not top-level.
std::optional<WindowCapture> capture_window(HWND window);

// Whether windows are shown on a display. Decided when the first top-level
// window shows: without `DISPLAY`, or when it cannot be reached (one warning),
// the layer runs headless for the rest of the process.
bool display_connected();
// The X11 window that shows `window`, 0 for none; for tests that look at the display.
std::uint32_t display_window(HWND window);
// Frames the display has shown of `window` so far.
std::uint64_t presented_frames(HWND window);
// Whether the display shows the window's latest picture: shown once, and no
// change since (a place, size, theme or `invalidate_picture`) waits for a frame.
bool display_up_to_date(HWND window);

}  // namespace yat::platform::win32
