// A window taking a new DPI: where it is suggested to stand, and the messages
// that tell it and its children.
#include "windows/dpi_change.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

#include "world.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

// Both sides must be positive before they are multiplied: for rectangles apart on both axes, -50
// times -20 would pass for an area of 1000. Rectangles that only touch share 0.
long long overlap_area(const RECT& a, const RECT& b) {
    const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// On each axis the gap is 0 where the two spans overlap, since at most one of the differences is
// positive. Gaps of 30 and 40 give 2500; the root is not needed to compare distances.
long long gap_squared(const RECT& r, const RECT& m) {
    const long long dx = std::max<long long>({0, m.left - r.right, r.left - m.right});
    const long long dy = std::max<long long>({0, m.top - r.bottom, r.top - m.bottom});
    return dx * dx + dy * dy;
}

// Ties go to the monitor listed first, as both comparisons are strict. The result points into
// `monitors`, so it lives no longer than that list, and it is null for an empty one.
const DisplayMonitor* landing_monitor(const RECT& rect, std::span<const DisplayMonitor> monitors) {
    const DisplayMonitor* best = nullptr;
    long long most = 0;
    for (const DisplayMonitor& m : monitors)
        if (long long area = overlap_area(rect, m.rect); area > most) {
            most = area;
            best = &m;
        }
    long long least = std::numeric_limits<long long>::max();
    // Distance counts only when no monitor shares any area with the rectangle, as for a window
    // left wholly off the screen.
    if (best == nullptr)
        for (const DisplayMonitor& m : monitors)
            if (long long d = gap_squared(rect, m.rect); d < least) {
                least = d;
                best = &m;
            }
    return best;
}

// One axis of the rectangle moved back inside [low, high), then cut to it.
void fit_into_span(LONG& start, LONG& end, LONG low, LONG high) {
    // Cutting the length first keeps `high - length` from falling below `low`, which std::clamp
    // requires. In [0, 1920), a span of 1800 to 2200 keeps its length of 400 and becomes 1520 to
    // 1920.
    const LONG length = std::min(end - start, high - low);
    start = std::clamp(start, low, high - length);
    end = start + length;
}

// `r` holds four inset widths here, not corners, so each is scaled and rounded by itself: 8 at 96
// DPI is 12 at 144.
RECT frame_at_dpi(const RECT& r, UINT dpi, UINT before) {
    auto at = [&](LONG v) { return MulDiv(v, static_cast<int>(dpi), static_cast<int>(before)); };
    return RECT{at(r.left), at(r.top), at(r.right), at(r.bottom)};
}

SIZE client_size_of(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

}  // namespace

RECT fitted_to_work_area(RECT rect, std::span<const DisplayMonitor> monitors) {
    if (const DisplayMonitor* monitor = landing_monitor(rect, monitors)) {
        fit_into_span(rect.left, rect.right, monitor->work.left, monitor->work.right);
        fit_into_span(rect.top, rect.bottom, monitor->work.top, monitor->work.bottom);
    }
    return rect;
}

RECT rect_at_dpi(POINT client_origin, SIZE units, UINT dpi, const RECT& frame,
                 std::span<const DisplayMonitor> monitors) {
    const LONG width = MulDiv(units.cx, static_cast<int>(dpi), 96);
    const LONG height = MulDiv(units.cy, static_cast<int>(dpi), 96);
    // The frame is laid around a client that starts at `client_origin`, so only the fit can move
    // the client's top-left. With 800 units at 144 DPI the client is 1200 wide before the fit.
    return fitted_to_work_area(RECT{client_origin.x - frame.left, client_origin.y - frame.top,
                                    client_origin.x + width + frame.right, client_origin.y + height + frame.bottom},
                               monitors);
}

// Works out the new place and stores the new DPI under one hold of the layer's lock, then sends
// the messages without it, so that window procedures can call back into the layer. A window
// already at `dpi` gets no message.
void change_window_dpi(HWND window, UINT dpi) {
    // Read before the layer's lock is taken: the first look may connect to the display.
    const std::vector<DisplayMonitor> monitors = every_monitor();
    std::vector<HWND> subtree;
    RECT suggested{};
    bool normal = true;
    {
        std::lock_guard lock(world().mutex);
        Window* w = find_window(window);
        if (w == nullptr || w->dpi == dpi) return;
        const UINT before = w->dpi;
        // The place it has in its normal state: where it stands, or where it
        // comes back to from minimised or maximised (whose frame is the style's).
        normal = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) == 0;
        RECT frame = normal ? RECT{w->client.left - w->rect.left, w->client.top - w->rect.top,
                                   w->rect.right - w->client.right, w->rect.bottom - w->client.bottom}
                            : frame_insets(w->style, w->ex_style, before);
        const RECT client = normal ? w->client
                                   : RECT{w->restored.left + frame.left, w->restored.top + frame.top,
                                          w->restored.right - frame.right, w->restored.bottom - frame.bottom};
        const SIZE pixels = client_size_of(client);
        // Pixels unchanged since the last DPI change mean the stored units still hold. A client of
        // 800x600 units cut to 1600x1000 at 192 goes back to 800x600 at 96; worked out from its
        // pixels it would be 800x500.
        const bool kept = pixels.cx == w->dpi_pixels.cx && pixels.cy == w->dpi_pixels.cy;
        const SIZE units = kept ? w->dpi_units
                                : SIZE{MulDiv(pixels.cx, 96, static_cast<int>(before)),
                                       MulDiv(pixels.cy, 96, static_cast<int>(before))};
        frame = frame_at_dpi(frame, dpi, before);
        suggested = rect_at_dpi(POINT{client.left, client.top}, units, dpi, frame, monitors);
        w->dpi_units = units;
        // The client size the fit left, not the one asked for: the next change compares against it
        // to tell whether the window was resized in between.
        w->dpi_pixels = SIZE{suggested.right - suggested.left - frame.left - frame.right,
                             suggested.bottom - suggested.top - frame.top - frame.bottom};
        // Minimised or maximised, the window keeps its place; the one it comes back to is rescaled here.
        if (!normal) w->restored = suggested;
        walk_subtree(window, true, subtree);
        // The whole subtree takes the DPI before any message goes out, so a handler that asks
        // GetDpiForWindow is told the new value.
        for (HWND h : subtree) find_window(h)->dpi = dpi;
    }
    // Drops the window itself, which relies on walk_subtree listing it first.
    const std::span<const HWND> children = std::span(subtree).subspan(1);
    for (HWND child : children) SendMessageW(child, WM_DPICHANGED_BEFOREPARENT, 0, 0);
    // The DPI goes in both words, one for each axis: 144 is sent as 0x00900090. `suggested` is a
    // local, so a handler must copy the rectangle if it needs it later.
    SendMessageW(window, WM_DPICHANGED, static_cast<WPARAM>(dpi | (dpi << 16)), reinterpret_cast<LPARAM>(&suggested));
    for (HWND child : children) SendMessageW(child, WM_DPICHANGED_AFTERPARENT, 0, 0);
}

}  // namespace yat::platform::win32
