// Paint sources, window captures and the frames the display shows.
#include "yat/platform/win32/presentation.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "windows/display.hpp"
#include "windows/window_moves.hpp"
#include "world.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

constexpr std::uint32_t light_backdrop = 0xFFF3F3F3;
constexpr std::uint32_t dark_backdrop = 0xFF202020;
// At most 60 frames a second for each window.
constexpr auto frame_interval = std::chrono::microseconds(1'000'000 / 60);

struct Surface {
    std::uint64_t thread = 0;
    std::shared_ptr<const PaintSource> source;
    bool shown = false;  // on the display now
    bool dirty = true;
    std::chrono::steady_clock::time_point last_frame{};
    std::uint64_t frames = 0;
};

// Taken after the window layer's lock when both are held, never before it.
struct Surfaces {
    std::mutex mutex;
    std::map<HWND, Surface> by_window;
};
Surfaces& surfaces() {
    static Surfaces* const instance = new Surfaces();
    return *instance;
}

std::atomic<bool> connected{false};

void wake_thread(std::uint64_t thread) {
    std::lock_guard lock(world().mutex);
    if (auto queue = queue_of(thread)) queue->wake.notify_all();
}

// Premultiplied `pixel` over an opaque backdrop, rounded to nearest.
std::uint32_t over(std::uint32_t pixel, std::uint32_t backdrop) {
    std::uint32_t alpha = pixel >> 24;
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        std::uint32_t top = (pixel >> shift) & 0xFF;
        std::uint32_t below = (backdrop >> shift) & 0xFF;
        std::uint32_t value = std::min<std::uint32_t>(255, top + (below * (255 - alpha) + 127) / 255);
        out |= value << shift;
    }
    return out;
}

}  // namespace

void set_paint_source(HWND window, PaintSource source) {
    std::uint64_t thread;
    {
        std::lock_guard lock(world().mutex);
        Window* w = owned_window(window, "set_paint_source");
        if (w == nullptr) return;
        thread = w->thread;
        std::lock_guard own(surfaces().mutex);
        Surface& surface = surfaces().by_window[window];
        surface.thread = thread;
        surface.source = source ? std::make_shared<const PaintSource>(std::move(source)) : nullptr;
        surface.dirty = true;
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
        thread = found->second.thread;
    }
    wake_thread(thread);
}

PaintSource test_pattern() {
    return [](std::uint32_t* pixels, int width, int height, UINT) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // A quarter is half transparent, a band fully so: the backdrop shows there.
                std::uint32_t alpha = x < width / 4 ? 128 : (y / 16) % 5 == 4 ? 0 : 255;
                std::uint32_t red = static_cast<std::uint32_t>(x * 255 / std::max(1, width - 1));
                std::uint32_t green = static_cast<std::uint32_t>(y * 255 / std::max(1, height - 1));
                std::uint32_t blue = static_cast<std::uint32_t>(((x / 8 + y / 8) % 2) * 200);
                auto scaled = [&](std::uint32_t c) { return (c * alpha + 127) / 255; };
                pixels[static_cast<std::size_t>(y) * width + x] =
                    (alpha << 24) | (scaled(red) << 16) | (scaled(green) << 8) | scaled(blue);
            }
    };
}

std::optional<WindowCapture> capture_window(HWND window) {
    RECT rect;
    RECT client;
    UINT dpi;
    {
        std::lock_guard lock(world().mutex);
        Window* w = owned_window(window, "capture_window");
        if (w == nullptr || w->parent != nullptr || w->message_only) return std::nullopt;
        rect = w->rect;
        client = w->client;
        dpi = w->dpi;
    }
    std::shared_ptr<const PaintSource> source;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found != surfaces().by_window.end()) source = found->second.source;
    }
    WindowCapture capture;
    capture.width = std::max(0, static_cast<int>(client.right - client.left));
    capture.client_top = std::max(0, static_cast<int>(client.top - rect.top));
    int client_height = std::max(0, static_cast<int>(client.bottom - client.top));
    capture.height = capture.client_top + client_height;
    std::uint32_t backdrop = system_values().dark_theme ? dark_backdrop : light_backdrop;
    capture.pixels.assign(static_cast<std::size_t>(capture.width) * capture.height, backdrop);
    if (source && *source && capture.width > 0 && client_height > 0) {
        std::vector<std::uint32_t> drawn(static_cast<std::size_t>(capture.width) * client_height, 0);
        (*source)(drawn.data(), capture.width, client_height, dpi);
        std::uint32_t* target = capture.pixels.data() + static_cast<std::size_t>(capture.client_top) * capture.width;
        std::ranges::transform(drawn, target, [&](std::uint32_t p) { return over(p, backdrop); });
    }
    return capture;
}

bool display_connected() { return connected.load(); }

std::uint32_t display_window(HWND window) { return display_window_of(window); }

std::uint64_t presented_frames(HWND window) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found == surfaces().by_window.end() ? 0 : found->second.frames;
}

bool display_up_to_date(HWND window) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found != surfaces().by_window.end() && found->second.shown && found->second.frames > 0 &&
           !found->second.dirty;
}

void picture_window_changed(HWND window) {
    Placement placement;
    std::uint64_t thread;
    {
        std::lock_guard lock(world().mutex);
        Window* w = find_window(window);
        if (w == nullptr || w->parent != nullptr || w->message_only) return;
        placement.client = w->client;
        placement.shown = (w->style & WS_VISIBLE) != 0;
        placement.minimised = (w->style & WS_MINIMIZE) != 0;
        placement.maximised = (w->style & WS_MAXIMIZE) != 0;
        placement.title = w->title;
        placement.class_name = w->class_name;
        placement.style = w->style;
        placement.owner = w->owner;
        placement.positioned = w->positioned;
        thread = w->thread;
    }
    bool on_screen = placement.shown && !placement.minimised;
    // The display is looked for once the first window shows, not before: a
    // process that never shows one never connects.
    if (!connected.load()) {
        if (!on_screen || !display_open()) return;
        connected.store(true);
    }
    // The limits a window manager keeps the window in, as the procedure answers now.
    if ((placement.style & WS_THICKFRAME) != 0) {
        ClientLimits limits = client_limits(window);
        placement.min_client = limits.min;
        placement.max_client = limits.max;
    }
    {
        std::lock_guard own(surfaces().mutex);
        Surface& surface = surfaces().by_window[window];
        surface.thread = thread;
        surface.shown = on_screen;
        surface.dirty = true;
    }
    display_place(window, placement);
}

void picture_window_gone(HWND window) {
    {
        std::lock_guard own(surfaces().mutex);
        surfaces().by_window.erase(window);
    }
    if (connected.load()) display_forget(window);
}

void invalidate_all_pictures() {
    std::vector<HWND> windows;
    {
        std::lock_guard own(surfaces().mutex);
        for (auto& [window, surface] : surfaces().by_window) windows.push_back(window);
    }
    for (HWND w : windows) invalidate_picture(w);
}

PictureWork present_due_pictures(std::unique_lock<std::mutex>& lock, std::uint64_t thread) {
    PictureWork work;
    if (!connected.load()) return work;
    std::vector<HWND> due;
    auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard own(surfaces().mutex);
        for (auto& [window, surface] : surfaces().by_window) {
            if (surface.thread != thread || !surface.shown || !surface.dirty) continue;
            auto next = surface.last_frame + frame_interval;
            if (now < next) {
                work.next = work.next ? std::min(*work.next, next) : next;
                continue;
            }
            surface.dirty = false;
            surface.last_frame = now;
            due.push_back(window);
        }
    }
    if (due.empty()) return work;
    lock.unlock();
    for (HWND window : due) {
        std::optional<WindowCapture> capture = capture_window(window);
        if (!capture) continue;
        display_show(window, capture->pixels.data() + static_cast<std::size_t>(capture->client_top) * capture->width,
                     capture->width, capture->height - capture->client_top);
        std::lock_guard own(surfaces().mutex);
        if (auto found = surfaces().by_window.find(window); found != surfaces().by_window.end()) ++found->second.frames;
    }
    lock.lock();
    work.presented = true;
    return work;
}

}  // namespace yat::platform::win32
