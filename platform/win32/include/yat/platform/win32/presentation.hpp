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
// wheel, key, resize, focus and close input comes back through `inject`. The
// layer keeps each window's picture between frames: a frame draws and sends only
// the parts invalidated since the last (all of it after a new size, DPI or
// theme), and an Expose sends again what it names from the kept picture. A
// scroll's move (`scroll_picture`) is made by the display within the window:
// only what it uncovers is sent, and what the display could not copy (under
// another program's window, off the screen) goes again from the kept picture.
//
// Threads: the source runs on the window's thread, with the window layer's lock
// released, when the thread retrieves messages (GetMessageW, PeekMessageW) or
// captures; so it may read the island's state without a lock of its own. A
// source must only draw: no window calls from inside it.
// The trap: a changed picture is not noticed by itself; its owner calls
// `invalidate_picture` after changing what the source draws, naming the part
// that changed when it knows it, and all of it when it does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "yat/platform/win32/messages.hpp"

extern "C" {
// Returns when the calling thread's queue has something to retrieve (a posted,
// sent or input message, a paint, a due timer or picture); may return early, so
// callers look with PeekMessageW and wait again.
BOOL WaitMessage();
}

namespace yat::platform::win32 {

// Draws the parts `damage` names (client rectangles inside width x height) of
// the client over `pixels` (width * height), at the window's `dpi`, each part
// by itself: under a clip of several rectangles a rasteriser covers an edge
// between pixels otherwise than under one, and a part must show what the whole
// picture shows. Those parts hold the window's opaque backdrop, which the
// source draws over (premultiplied, as a painter's "over" does); they may reach
// beyond what changed, and overlap. The rest holds the source's last picture
// of this size and DPI, which stays as it is.
using PaintSource = std::function<void(std::uint32_t* pixels, int width, int height, UINT dpi,
                                       std::span<const RECT> damage)>;

// Whether the source draws every pixel of `part` (client coordinates) opaque
// before anything else there, whatever it finds: such a part is handed over as
// the last picture left it, not filled with the backdrop first, since nothing of
// the fill would show. Asked on the window's thread, just before the parts are drawn.
using PaintCover = std::function<bool(const RECT& part)>;

// Whether what the source would draw now is what its owner means to show: false
// while the owner has changes it has not laid out yet. A whole picture due
// meanwhile waits, so that a window shown or uncovered then does not show a
// picture half made; the owner invalidates again once it is. Parts do not wait. A window's first picture does
// not wait: till then the window shows nothing at all. Asked on the window's
// thread, with the window layer's lock held: it may only read the owner's state.
using PaintReady = std::function<bool()>;

// The window's source, replacing any earlier one; an empty function for none (the
// backdrop shows). Window's thread only. Without `cover` every part holds the
// backdrop; without `ready` the source is always ready.
void set_paint_source(HWND window, PaintSource source, PaintCover cover = {}, PaintReady ready = {});
// The source draws something else now: the display shows it at the next frame.
// Any thread. With `part` (client coordinates), only that part changed.
void invalidate_picture(HWND window);
void invalidate_picture(HWND window, const RECT& part);
// The source's picture of `area` (client coordinates) moved by (dx, dy) within
// it, as the system's scrolling moves a window's pixels: the next frame starts
// from it moved, and parts invalidated before and not yet drawn move along.
// The part of `area` the move leaves uncovered holds old pixels: its owner
// invalidates it. Any thread.
void scroll_picture(HWND window, const RECT& area, int dx, int dy);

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
// window shows: without `DISPLAY` (or on a display whose pixels it cannot
// send, one warning) the layer runs headless for the rest of the process. A
// `DISPLAY` that cannot be reached ends the process as failed there, with one
// ERROR naming it, as X programs do.
bool display_connected();
// Runs `lost` once, on the display's own thread, when the connection to the
// display ends under the process (its server ended, or another client closed
// the connection, as xkill does): no window shows again. Without one the layer
// warns and the process runs on unseen. Any thread; an empty function for none.
void on_display_lost(std::function<void()> lost);
// Times the display's resources (its DPI) were read, 0 without a display: for
// tests of a storm of their changes.
std::uint64_t display_resource_reads();
// The X11 window that shows `window`, 0 for none; for tests that look at the display.
std::uint32_t display_window(HWND window);
// Frames the display has shown of `window` so far.
std::uint64_t presented_frames(HWND window);
// Pixel bytes of `window` handed to the display so far: what its frames cost to send.
std::uint64_t presented_bytes(HWND window);
// Pictures refused so far, of any window, for want of memory to hold them: the
// window shows nothing until a picture of a later size or a later frame fits.
std::uint64_t refused_pictures();
// The parts the display lost that the next frame sends again: however many
// it reported, no more than a frame sends one by one.
std::size_t pending_exposures(HWND window);
// Without a display, pictures are made and handed to nothing, as they would be
// to one (frames and bytes counted): for benchmarks and tests of what a frame
// draws and sends. Set before the first window shows.
void present_without_display(bool on);
// The window's picture as last presented (client only, opaque); nothing before
// its first frame. For tests comparing it with a whole repaint.
std::optional<WindowCapture> presented_picture(HWND window);
// Whether a person can see anything of the window: false while the display has
// it unmapped or wholly covered by other windows; true without a display.
bool picture_seen(HWND window);
// Runs `changed` on the window's thread, as it retrieves messages, after the
// window came into or out of sight; unlike a source, it may call the window
// layer. One per window, replacing any earlier one; an empty function for none.
void watch_picture_seen(HWND window, std::function<void()> changed);
// Whether the display shows the window's latest picture: shown once, and no
// change since (a place, size, theme or `invalidate_picture`) waits for a frame.
bool display_up_to_date(HWND window);

namespace testing {
// The next picture the layer makes (a window's at a new size, DPI or theme,
// or a capture's) finds no memory for its pixels, as one the process cannot
// hold does.
void refuse_next_picture();
}  // namespace testing

}  // namespace yat::platform::win32
