// A window's place on the display: its size, state, title, icons and limits
// told to the presenter as they change, and its surface made ready or dropped
// with it. The window calls come here, not the picture's owner; the display is
// looked for here too, when the first window shows.
#include "yat/platform/win32/presentation.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "system/monitors.hpp"
#include "windows/display.hpp"
#include "windows/picture_parts.hpp"
#include "windows/surfaces.hpp"
#include "windows/window_moves.hpp"
#include "world.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

// The images of a window's small and big icons, one of each size, smallest
// first: the icons' own images before the other sizes of their files.
std::vector<IconPixels> icon_sizes(const HICON (&icons)[2]) {
    std::vector<IconPixels> own, family;
    for (HICON icon : {icons[ICON_BIG], icons[ICON_SMALL]}) {
        std::vector<IconPixels> images = icon_images(icon);
        if (images.empty()) continue;
        own.push_back(std::move(images.front()));
        std::move(images.begin() + 1, images.end(), std::back_inserter(family));
    }
    std::vector<IconPixels> sizes;
    for (std::vector<IconPixels>* from : {&own, &family})
        for (IconPixels& image : *from)
            if (image.width > 0 && image.height > 0 && std::ranges::none_of(sizes, [&](const IconPixels& kept) {
                    return kept.width == image.width && kept.height == image.height;
                }))
                sizes.push_back(std::move(image));
    std::ranges::stable_sort(sizes, {}, [](const IconPixels& image) { return std::int64_t{image.width} * image.height; });
    return sizes;
}

}  // namespace

void picture_icons_changed(HWND window) {
    HICON icons[2] = {};
    {
        std::lock_guard lock(world().mutex);
        Window* w = find_window(window);
        if (w == nullptr) return;
        icons[ICON_SMALL] = w->icons[ICON_SMALL];
        icons[ICON_BIG] = w->icons[ICON_BIG];
    }
    // Read once, here: a window is moved and sized far more often than its
    // icons change, and each change of place would copy every image again.
    std::vector<IconPixels> sizes = icon_sizes(icons);
    auto shared = sizes.empty() ? nullptr : std::make_shared<const std::vector<IconPixels>>(std::move(sizes));
    {
        std::lock_guard lock(world().mutex);
        Window* w = find_window(window);
        if (w == nullptr) return;
        // Another thread's change meanwhile takes its own images after this.
        if (w->icons[ICON_SMALL] == icons[ICON_SMALL] && w->icons[ICON_BIG] == icons[ICON_BIG])
            w->icon_sizes = std::move(shared);
    }
    picture_window_changed(window);
}

void picture_window_changed(HWND window) {
    Placement placement;
    std::uint64_t thread;
    RECT outer{};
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
        placement.icons = w->icon_sizes;
        thread = w->thread;
        outer = w->rect;
    }
    // A window without a frame that covers its monitor is full screen, as the
    // system takes it.
    placement.covers_monitor = placement.shown && !placement.minimised && same_rect(monitor_nearest(outer).rect, outer);
    placement.full_screen = placement.covers_monitor && (placement.style & (WS_CAPTION | WS_THICKFRAME)) == 0;
    bool on_screen = placement.shown && !placement.minimised;
    // The display is looked for once the first window shows, not before: a
    // process that never shows one never connects.
    if (!connected.load() && !headless_presents.load()) {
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
        surface.whole = true;
        surface.width = std::max(0, static_cast<int>(placement.client.right - placement.client.left));
        surface.height = std::max(0, static_cast<int>(placement.client.bottom - placement.client.top));
    }
    if (connected.load()) display_place(window, placement);
}

void picture_window_gone(HWND window) {
    {
        std::lock_guard own(surfaces().mutex);
        surfaces().by_window.erase(window);
    }
    if (connected.load()) display_forget(window);
}

}  // namespace yat::platform::win32
