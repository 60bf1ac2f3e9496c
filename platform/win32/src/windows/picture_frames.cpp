// Presenting the frames a window's thread has due: each window's picture
// drawn where it changed and sent to the display, paced to its share of the
// window, and what tests read of the frames that went. Only the window's own
// thread presents, as it retrieves messages; any thread notes what to draw.
#include "yat/platform/win32/presentation.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "windows/display.hpp"
#include "windows/picture_parts.hpp"
#include "windows/surfaces.hpp"
#include "world.hpp"

namespace yat::platform::win32 {

namespace {

// The wait after a frame that sent `drawn`: the frame interval in the share
// of the window those parts hold.
std::chrono::microseconds hold_after(const std::vector<RECT>& drawn, int width, int height) {
    if (width <= 0 || height <= 0) return frame_interval;
    std::int64_t pixels = 0;
    for (const RECT& r : drawn) pixels += std::int64_t{r.right - r.left} * (r.bottom - r.top);
    const std::int64_t all = std::int64_t{width} * height;
    return std::chrono::microseconds(frame_interval.count() * std::min(pixels, all) / all);
}

}  // namespace

bool display_connected() { return connected.load(); }

std::uint32_t display_window(HWND window) { return display_window_of(window); }

std::uint64_t presented_frames(HWND window) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found == surfaces().by_window.end() ? 0 : found->second.frames;
}

std::uint64_t presented_bytes(HWND window) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found == surfaces().by_window.end() ? 0 : found->second.bytes;
}

void present_without_display(bool on) { headless_presents.store(on); }

std::optional<WindowCapture> presented_picture(HWND window) {
    std::shared_ptr<Picture> picture;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end() || found->second.frames == 0) return std::nullopt;
        picture = found->second.picture;
    }
    return WindowCapture{picture->width, picture->height, 0,
                         std::vector<std::uint32_t>(picture->shown.begin(), picture->shown.end())};
}

bool display_up_to_date(HWND window) {
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end() || !found->second.shown || found->second.frames == 0 ||
            found->second.dirty)
            return false;
    }
    // A small picture goes without waiting for the display: once it has been
    // handled, another client reading the window sees it. A copy within the
    // window is not done until the display told what it could not copy and
    // that went again.
    display_sync();
    if (!display_copies_answered(window)) return false;
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found != surfaces().by_window.end() && !found->second.dirty;
}

PictureWork present_due_pictures(std::unique_lock<std::mutex>& lock, std::uint64_t thread) {
    PictureWork work;
    if (!connected.load() && !headless_presents.load()) return work;
    struct Due {
        HWND window;
        std::shared_ptr<const Source> source;
        std::shared_ptr<Picture> picture;
        bool whole;
        std::vector<RECT> damage, exposed;
        std::vector<Move> moves;
        bool paced;  // a frame, not only what the display lost sent again
    };
    std::vector<Due> due;
    std::vector<std::shared_ptr<const std::function<void()>>> told;
    Instant now = monotonic_now();
    {
        std::lock_guard own(surfaces().mutex);
        for (auto& [window, surface] : surfaces().by_window) {
            if (surface.thread == thread && std::exchange(surface.seen_news, false) && surface.seen_watcher)
                told.push_back(surface.seen_watcher);
            if (surface.thread != thread || !surface.shown || !surface.dirty) continue;
            // A whole picture half made (a window shown or uncovered while its source
            // has changes not laid out) waits for the source; a window's first goes as
            // it is, since till then the display shows nothing of the window at all.
            // Parts do not wait: a text box's own parts, drawn before the source's next
            // frame, are what an edit shows first.
            if (surface.frames > 0 && surface.whole && surface.source && surface.source->ready &&
                !surface.source->ready())
                continue;
            Instant next = surface.last_frame + surface.hold;
            // Sending again what the display lost waits for no frame: it draws nothing.
            bool only_exposed = !surface.whole && surface.damage.empty() && surface.moves.empty();
            if (now < next && !only_exposed) {
                work.next = work.next ? std::min(*work.next, next) : next;
                continue;
            }
            surface.dirty = false;
            if (!only_exposed) surface.last_frame = now;
            due.push_back(Due{window, surface.source, surface.picture, surface.whole, std::move(surface.damage),
                              std::move(surface.exposed), std::move(surface.moves), !only_exposed});
            surface.whole = false;
            surface.damage.clear();
            surface.exposed.clear();
            surface.moves.clear();
        }
    }
    if (due.empty() && told.empty()) return work;
    lock.unlock();
    for (const auto& watcher : told) (*watcher)();
    for (Due& d : due) {
        std::optional<ClientLook> look = look_of(d.window, "present");
        if (!look || look->width == 0 || look->height == 0) continue;
        bool fresh = !d.picture->made;
        Redrawn redrawn = redraw(*d.picture, d.source.get(), look->width, look->height, look->dpi, look->backdrop,
                                 d.whole, std::move(d.damage), d.moves);
        if (!d.picture->made) continue;
        std::vector<RECT> sent = std::move(redrawn.drawn);
        if (!fresh) sent.insert(sent.end(), d.exposed.begin(), d.exposed.end());
        sent = parts_of(std::move(sent), look->width, look->height);
        const std::chrono::microseconds hold = hold_after(sent, look->width, look->height);
        // What moved is moved by the display within the window: only the parts
        // drawn or lost go to it.
        std::uint64_t bytes = 0;
        if (connected.load()) {
            if (!sent.empty() || !redrawn.moved.empty())
                bytes = display_show(d.window, d.picture->shown.data(), look->width, look->height, redrawn.moved, sent);
        } else {
            for (const RECT& r : sent) bytes += static_cast<std::uint64_t>(r.right - r.left) * (r.bottom - r.top) * 4;
        }
        std::lock_guard own(surfaces().mutex);
        if (auto found = surfaces().by_window.find(d.window); found != surfaces().by_window.end()) {
            ++found->second.frames;
            found->second.bytes += bytes;
            if (d.paced) found->second.hold = hold;
        }
    }
    lock.lock();
    work.presented = true;
    return work;
}

}  // namespace yat::platform::win32
