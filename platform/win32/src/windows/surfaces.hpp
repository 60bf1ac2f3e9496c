// What the window layer keeps of each top-level window to present its
// picture, shared by the files that take its owner's damage, draw it, place
// it on the display and present its frames.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "windows/picture_parts.hpp"
#include "yat/base/clock.hpp"
#include "yat/platform/win32/presentation.hpp"

namespace yat::platform::win32 {

// At most 60 frames a second for each window, of the whole window: a frame
// holds the next back for its share of the window's pixels, so a small one
// (a button's pressed look) lets the larger change that follows it (the view
// a click opens) show as soon as it is drawn.
inline constexpr auto frame_interval = std::chrono::microseconds(1'000'000 / 60);

// A window's picture between frames: what its source drew over the backdrop,
// as the display has it. Only the window's thread touches the pixels. A
// window's own picture is kept in memory the display reads it from, when it
// lends some: a frame's parts then go to it without a copy.
struct Picture {
    int width = 0;
    int height = 0;
    UINT dpi = 0;
    std::uint32_t backdrop = 0;
    std::span<std::uint32_t> shown;  // opaque, in `own` or `lent`
    std::vector<std::uint32_t> own;
    std::shared_ptr<std::uint32_t[]> lent;
    bool lendable = false;  // a window's own, not a capture's
    bool made = false;
};

// A window's own picture, in memory the display lends when it has some.
std::shared_ptr<Picture> lendable_picture();

using Move = PictureMove;

// What draws a window's picture, and where it needs no backdrop under it.
struct Source {
    PaintSource paint;
    PaintCover cover;
    PaintReady ready;
};

struct Surface {
    std::uint64_t thread = 0;
    std::shared_ptr<const Source> source;
    bool shown = false;  // on the display now
    bool dirty = true;
    bool whole = true;          // all of the picture is to be drawn again
    std::vector<RECT> damage;   // else these parts of it
    std::vector<Move> moves;    // before those are drawn, in order
    std::vector<RECT> exposed;  // parts the display lost, sent again from the kept picture
    int width = 0;              // the client's size as last placed: where exposures count
    int height = 0;
    Instant last_frame{};
    std::chrono::microseconds hold = frame_interval;  // after the last frame, before the next
    std::uint64_t frames = 0;
    std::uint64_t bytes = 0;
    std::shared_ptr<Picture> picture = lendable_picture();
    bool seen = true;
    bool seen_news = false;  // `seen` changed and the watcher has not been told
    std::shared_ptr<const std::function<void()>> seen_watcher;
};

// Taken after the window layer's lock when both are held, never before it.
struct Surfaces {
    std::mutex mutex;
    std::map<HWND, Surface> by_window;
};
Surfaces& surfaces();

// Whether frames go to a display, decided when the first window shows; and
// whether a test has them counted without one.
extern std::atomic<bool> connected;
extern std::atomic<bool> headless_presents;

// Wakes the thread's queue, so it presents what is due.
void wake_thread(std::uint64_t thread);

// The parts inside the picture, none overlapping another, so no pixel is
// drawn or sent twice; past `max_picture_parts`, the nearest are joined in the
// boxes round them until few enough are left. Two that
// overlap or touch are joined when their bounding box is no larger than the two
// together (the rows of a list, each changed, are one part, and a view's few
// changes beside them stay apart from it, not all one box); otherwise a part
// keeps only what those held do not cover (a scroll's strip across the list
// beside its scroll bar's length is two parts, not the whole list). Never more
// than `max_picture_parts` are held, so each rectangle costs the same however
// many come.
std::vector<RECT> parts_of(std::vector<RECT> rects, int width, int height);

// What a frame changed of a picture: the moves made within it, in order, then
// the parts drawn again.
struct Redrawn {
    std::vector<Move> moved;
    std::vector<RECT> drawn;
};

// The window's picture now, of its size, DPI and theme: the parts `moves` name
// moved, then the parts `whole` or `damage` name drawn again by the source
// over the backdrop. Window's thread, without the lock.
Redrawn redraw(Picture& picture, const Source* source, int width, int height, UINT dpi, std::uint32_t backdrop,
               bool whole, std::vector<RECT> damage, std::span<const Move> moves = {});

struct ClientLook {
    int width = 0;
    int height = 0;
    int strip = 0;
    UINT dpi = 0;
    std::uint32_t backdrop = 0;
};
// The size, DPI and backdrop a top-level window's client shows now; nothing
// for a child, a message-only window or one gone. Takes the layer's lock.
std::optional<ClientLook> look_of(HWND window, const char* call);

}  // namespace yat::platform::win32
