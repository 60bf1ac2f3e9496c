// Paint sources and what windows' owners tell of their pictures: the parts to
// draw again, the moves a scroll makes and what the display lost or shows.
// Each note only marks the window's surface and wakes its thread; the frames
// that draw and send them are presented elsewhere.
#include "yat/platform/win32/presentation.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "windows/picture_parts.hpp"
#include "windows/surfaces.hpp"
#include "world.hpp"

namespace yat::platform::win32 {

Surfaces& surfaces() {
    static Surfaces* const instance = new Surfaces();
    return *instance;
}

std::atomic<bool> connected{false};
std::atomic<bool> headless_presents{false};

void wake_thread(std::uint64_t thread) {
    std::lock_guard lock(world().mutex);
    if (auto queue = queue_of(thread)) queue->wake.notify_all();
}

void set_paint_source(HWND window, PaintSource source, PaintCover cover, PaintReady ready) {
    std::uint64_t thread;
    {
        std::lock_guard lock(world().mutex);
        Window* w = owned_window(window, "set_paint_source");
        if (w == nullptr) return;
        thread = w->thread;
        std::lock_guard own(surfaces().mutex);
        Surface& surface = surfaces().by_window[window];
        surface.thread = thread;
        surface.source = source ? std::make_shared<const Source>(
                                      Source{std::move(source), std::move(cover), std::move(ready)})
                                : nullptr;
        surface.dirty = true;
        surface.whole = true;
    }
    wake_thread(thread);
}

void invalidate_picture(HWND window) {
    std::uint64_t thread;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end()) return;
        found->second.dirty = true;
        found->second.whole = true;
        found->second.damage.clear();
        found->second.moves.clear();
        thread = found->second.thread;
    }
    wake_thread(thread);
}

void invalidate_picture(HWND window, const RECT& part) {
    if (nothing_in(part)) return;
    std::uint64_t thread;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end()) return;
        Surface& surface = found->second;
        surface.dirty = true;
        if (!surface.whole) surface.damage.push_back(part);
        thread = surface.thread;
    }
    wake_thread(thread);
}

void scroll_picture(HWND window, const RECT& area, int dx, int dy) {
    if (nothing_in(area) || (dx == 0 && dy == 0)) return;
    std::uint64_t thread;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end()) return;
        Surface& surface = found->second;
        thread = surface.thread;
        surface.dirty = true;
        if (surface.whole) return;  // all of it is drawn again anyway
        // What waits to be drawn again inside the area moves along: its old
        // pixels do. Each move adds a copy of what waits: held to the frame's
        // limit, notches between two frames cost the same.
        const Move move{area, dx, dy};
        move_along(surface.damage, move);
        surface.moves.push_back(move);
    }
    wake_thread(thread);
}

// The display reports each lost rectangle on its own, and another client can
// send any number: each costs the same, as the parts held stay within the
// frame's limit and one outside the picture is dropped here.
void picture_exposed(HWND window, const RECT& part) {
    std::uint64_t thread;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end()) return;
        Surface& surface = found->second;
        const RECT inside = clamped(part, surface.width, surface.height);
        if (nothing_in(inside)) return;
        surface.dirty = true;
        surface.exposed.push_back(inside);
        bound_parts(surface.exposed);
        thread = surface.thread;
    }
    wake_thread(thread);
}

std::size_t pending_exposures(HWND window) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found == surfaces().by_window.end() ? 0 : found->second.exposed.size();
}

void picture_visibility(HWND window, bool seen) {
    std::uint64_t thread;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end() || found->second.seen == seen) return;
        found->second.seen = seen;
        found->second.seen_news = true;
        thread = found->second.thread;
    }
    wake_thread(thread);
}

bool picture_seen(HWND window) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found == surfaces().by_window.end() || found->second.seen;
}

void watch_picture_seen(HWND window, std::function<void()> changed) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    if (found == surfaces().by_window.end()) return;
    found->second.seen_watcher = changed ? std::make_shared<const std::function<void()>>(std::move(changed)) : nullptr;
}

void invalidate_all_pictures() {
    std::vector<HWND> windows;
    {
        std::lock_guard own(surfaces().mutex);
        for (auto& [window, surface] : surfaces().by_window) windows.push_back(window);
    }
    for (HWND w : windows) invalidate_picture(w);
}

}  // namespace yat::platform::win32
