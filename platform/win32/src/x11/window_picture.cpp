// What an X window shows: the client's picture put into it, the moves the
// server makes within it (a scroll's copies) and their answers, and the parts the
// server lost, which go again from the kept picture.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "windows/display.hpp"
#include "windows/picture_parts.hpp"
#include "x11/presenter.hpp"
#include "x11/upload.hpp"

namespace yat::platform::win32 {

// A put the server refused (another client detached the shared segment)
// showed nothing, and the windows keep whatever they showed before: each
// window's picture goes again whole, as if the display had lost it.
void on_error(Presenter& p, const xcb_generic_error_t& error) {
    if (!p.upload->refused(error)) return;
    std::vector<std::pair<HWND, RECT>> lost;
    {
        std::lock_guard lock(p.mutex);
        for (const auto& [window, w] : p.windows) lost.emplace_back(window, RECT{0, 0, w.width, w.height});
    }
    for (const auto& [window, all] : lost) picture_exposed(window, all);
}

// The server lost `part` of the window's pixels (an Expose, or a
// GraphicsExpose for what a copy could not fill) having taken our requests up
// to `sequence`: the copies it took after carried the loss along. All of it
// goes again from the kept picture.
void on_lost(Presenter& p, xcb_window_t id, const RECT& part, unsigned int sequence) {
    HWND window = nullptr;
    std::vector<RECT> parts{part};
    {
        std::lock_guard lock(p.mutex);
        auto found = p.by_id.find(id);
        if (found == p.by_id.end()) return;
        window = found->second;
        XWindow& w = p.windows[window];
        for (const XWindow::Copy& copy : w.copies)
            if (static_cast<std::int32_t>(copy.sequence - sequence) > 0) move_along(parts, copy.move);
        for (RECT& r : parts) r = clamped(r, w.width, w.height);
        std::erase_if(parts, [](const RECT& r) { return nothing_in(r); });
        w.lost.insert(w.lost.end(), parts.begin(), parts.end());
        bound_parts(w.lost);
    }
    for (const RECT& r : parts) picture_exposed(window, r);
}

// The server answered each copy up to `sequence`: later exposures come after
// those copies were made.
void on_copies_answered(Presenter& p, xcb_window_t id, unsigned int sequence) {
    std::lock_guard lock(p.mutex);
    auto found = p.by_id.find(id);
    if (found == p.by_id.end()) return;
    std::deque<XWindow::Copy>& copies = p.windows[found->second].copies;
    while (!copies.empty() && static_cast<std::int32_t>(sequence - copies.front().sequence) >= 0) copies.pop_front();
}

std::uint64_t display_show(HWND window, const std::uint32_t* pixels, int width, int height,
                           std::span<const PictureMove> moves, std::span<const RECT> parts) {
    Presenter* p = presenter();
    if (p == nullptr || width <= 0 || height <= 0) return 0;
    xcb_window_t id = 0;
    std::vector<RECT> sent(parts.begin(), parts.end());
    {
        std::lock_guard lock(p->mutex);
        auto found = p->windows.find(window);
        if (found == p->windows.end()) return 0;
        // A picture of another size than the X window was drawn for a size the
        // window no longer has: resized from outside, its ConfigureNotify is on
        // its way to the window's thread, which draws the picture anew at the new
        // size and sends it whole. Sent now, the old layout would stand in the
        // window, cut or beside the background, as a frame never drawn for it;
        // nothing is lost by waiting, since the X window's next change of size
        // exposes all of it again.
        if (found->second.width != width || found->second.height != height) return 0;
        XWindow& w = found->second;
        id = w.id;
        // The server moves what the window shows, after the puts of earlier
        // frames (one connection keeps its requests in order). What it lost and
        // was not sent again yet is background the copies carry along: where it
        // went goes too, from the picture as the moves left it, and the lost
        // parts with it. Under the lock, so an exposure heard meanwhile is
        // either carried here or told after these copies.
        if (!moves.empty()) {
            std::vector<RECT> carried = std::move(w.lost);
            w.lost.clear();
            for (const PictureMove& move : moves) {
                const RECT to = filled_by(move);
                if (nothing_in(to)) continue;
                const xcb_void_cookie_t copy = xcb_copy_area(
                    p->connection, id, id, p->gc, static_cast<std::int16_t>(to.left - move.dx),
                    static_cast<std::int16_t>(to.top - move.dy), static_cast<std::int16_t>(to.left),
                    static_cast<std::int16_t>(to.top), static_cast<std::uint16_t>(to.right - to.left),
                    static_cast<std::uint16_t>(to.bottom - to.top));
                w.copies.push_back(XWindow::Copy{copy.sequence, move});
                move_along(carried, move);
            }
            for (const RECT& r : carried)
                if (RECT inside = clamped(r, width, height); !nothing_in(inside)) sent.push_back(inside);
        }
        std::erase_if(w.lost, [&](const RECT& lost) {
            return std::ranges::any_of(parts, [&](const RECT& part) { return holds(part, lost); });
        });
    }
    std::uint64_t bytes = 0;
    for (const RECT& r : sent) bytes += static_cast<std::uint64_t>(r.right - r.left) * (r.bottom - r.top) * 4;
    // Taken before the next put may write the shared segment again.
    p->upload->put(id, pixels, width, height, sent, [c = p->connection] { wait_until_taken(c); });
    return bytes;
}

std::shared_ptr<std::uint32_t[]> display_picture_memory(std::size_t pixels) {
    Presenter* p = presenter();
    return p == nullptr ? nullptr : p->upload->lend(pixels * sizeof(std::uint32_t));
}

bool display_copies_answered(HWND window) {
    Presenter* p = presenter();
    if (p == nullptr) return true;
    std::lock_guard lock(p->mutex);
    auto found = p->windows.find(window);
    return found == p->windows.end() || found->second.copies.empty();
}

}  // namespace yat::platform::win32
