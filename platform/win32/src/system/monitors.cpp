// The monitors: the display's as the presenter read them (or the stand-in
// screen), then those a test adds, and the system calls that answer with them.
#include "system/monitors.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "windows/display.hpp"
#include "world.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

// The monitor numbered k (0 the primary) is handle 0x10001 + k and device "\\.\DISPLAY<k+1>".
constexpr std::uintptr_t first_handle = 0x10001;

// The display's last reading, guarded by `mutex`. Monitors a test adds aren't kept here:
// all_monitors takes those from system_values.
struct MonitorState {
    std::mutex mutex;
    std::vector<DisplayMonitor> display;  // empty: no display's reading
    UINT dpi = 96;                        // the display's, as last read
};
MonitorState& monitor_state() {
    // Allocated once and never deleted, so a thread still running while the process exits doesn't
    // lock a destroyed mutex.
    static MonitorState* const instance = new MonitorState();
    return *instance;
}

struct Monitor {
    RECT rect{};
    RECT work{};
    UINT dpi = 0;  // 0: the system's
    std::u16string description;
};

// Every monitor, the primary first. A process with a display reads it before
// answering, so sizes chosen before its first window shows are the screen's.
std::vector<Monitor> all_monitors() {
    // Comes before the lock: std::mutex isn't recursive, and set_display_monitors locks the same
    // one to store a reading.
    display_open();
    std::vector<Monitor> all;
    {
        std::lock_guard lock(monitor_state().mutex);
        for (const DisplayMonitor& m : monitor_state().display) all.push_back(Monitor{m.rect, m.work, 0, {}});
    }
    if (all.empty()) all.push_back(Monitor{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1080}, 0, {}});
    // system_values() answers a copy; binding the loop to a member of it keeps that copy alive
    // until the loop ends.
    for (const MonitorValues& m : system_values().more_monitors) all.push_back(Monitor{m.rect, m.work, m.dpi, m.description});
    return all;
}

HMONITOR handle_of(std::size_t index) { return reinterpret_cast<HMONITOR>(first_handle + index); }

// The reverse of handle_of. The lower bound is tested first, since the subtraction is unsigned and
// would wrap for a smaller handle such as null. With two monitors 0x10002 gives 1 and 0x10003
// gives nothing.
std::optional<std::size_t> index_of(HMONITOR monitor, std::size_t count) {
    auto value = reinterpret_cast<std::uintptr_t>(monitor);
    if (value < first_handle || value - first_handle >= count) return std::nullopt;
    return value - first_handle;
}

// Right and bottom edges are exclusive, so monitors side by side, one ending at 1920 and the next
// starting there, don't overlap.
bool overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

long long shared_area(const RECT& a, const RECT& b) {
    // Without this test two negative extents, of rectangles apart on both axes, would multiply to
    // a positive area.
    if (!overlaps(a, b)) return 0;
    return static_cast<long long>(std::min(a.right, b.right) - std::max(a.left, b.left)) *
           (std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
}

// How far a rectangle is from a monitor, squared: 0 when they touch or overlap.
long long distance(const RECT& r, const RECT& m) {
    // A rectangle starting at x 2000, level with a monitor that ends at 1920, has dx 80 and dy 0,
    // so 6400. No root is taken, as it wouldn't change which monitor is nearest.
    long long dx = std::max<long long>({0, m.left - r.right, r.left - m.right});
    long long dy = std::max<long long>({0, m.top - r.bottom, r.top - m.bottom});
    return dx * dx + dy * dy;
}

// The monitor sharing most of the rectangle; where none does, the nearest or
// the primary one as `flags` say, or none.
HMONITOR monitor_for(const RECT& rect, DWORD flags) {
    std::vector<Monitor> all = all_monitors();
    std::optional<std::size_t> best;
    long long most = 0;
    // The strict comparison gives a tie to the lower index and leaves `best` unset where no area
    // is shared. A rectangle from x 1800 to 2200, 100 high, over two monitors 1920 wide shares
    // 12000 with the first and 28000 with the second, so the second wins.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (long long area = shared_area(rect, all[i].rect); area > most) {
            most = area;
            best = i;
        }
    if (best) return handle_of(*best);
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return handle_of(0);
    // Reached for MONITOR_DEFAULTTONEAREST, and for other flag values too. Equal distances again
    // go to the lower index.
    std::size_t nearest = 0;
    long long least = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (long long d = distance(rect, all[i].rect); d < least) {
            least = d;
            nearest = i;
        }
    return handle_of(nearest);
}

void copy_text(WCHAR* out, std::size_t capacity, std::u16string_view text) {
    // `capacity` counts the terminator and must be at least 1, or the subtraction wraps. Longer
    // text is cut: room for 32 holds 31 code units and the 0.
    std::size_t n = std::min(text.size(), capacity - 1);
    text.copy(out, n);
    out[n] = 0;
}

std::u16string display_name(std::size_t number) { return u"\\\\.\\DISPLAY" + yat::platform::to_wide(std::to_string(number)); }

void tell_top_level_windows(UINT message, WPARAM wparam, LPARAM lparam) {
    std::vector<HWND> windows;
    {
        std::lock_guard lock(world().mutex);
        // Copied so that the posting below happens with the world's mutex released.
        windows = world().top_level;
    }
    for (HWND w : windows) PostMessageW(w, message, wparam, lparam);
}

}  // namespace

void set_display_monitors(std::vector<DisplayMonitor> monitors, bool tell) {
    bool displays_changed = false;
    bool work_changed = false;
    {
        std::lock_guard lock(monitor_state().mutex);
        std::vector<DisplayMonitor>& before = monitor_state().display;
        // Lists of different length compare unequal, so a monitor added or removed counts as a
        // change. Both comparisons need the old list, so they come before the move.
        displays_changed = !std::ranges::equal(before, monitors, [](const auto& a, const auto& b) {
            return same_rect(a.rect, b.rect);
        });
        // The monitor's rectangle counts here too, so a change of displays posts WM_SETTINGCHANGE
        // after WM_DISPLAYCHANGE.
        work_changed = !std::ranges::equal(before, monitors, [](const auto& a, const auto& b) {
            return same_rect(a.rect, b.rect) && same_rect(a.work, b.work);
        });
        before = std::move(monitors);
    }
    if (!tell) return;
    if (displays_changed) {
        // Read with the mutex released, since primary_monitor_rect locks it again through
        // all_monitors. The message packs the width in the low word: 1920 x 1080 gives 0x04380780.
        RECT primary = primary_monitor_rect();
        tell_top_level_windows(WM_DISPLAYCHANGE, 32,
                               static_cast<LPARAM>(static_cast<DWORD>(primary.right - primary.left) |
                                                   (static_cast<DWORD>(primary.bottom - primary.top) << 16)));
    }
    if (work_changed) tell_top_level_windows(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
}

void set_display_dpi(UINT dpi, bool tell) {
    {
        std::lock_guard lock(monitor_state().mutex);
        // Stores the new value and compares the old one under one lock. From the initial 96, a
        // first reading of 96 ends here and set_system_dpi isn't called.
        if (std::exchange(monitor_state().dpi, dpi) == dpi) return;
    }
    set_system_dpi(dpi);
    if (!tell) return;
    std::vector<HWND> windows;
    {
        std::lock_guard lock(world().mutex);
        windows = world().top_level;
    }
    // On each window's own thread, as a window manager's changes are.
    for (HWND w : windows) inject(DpiChange{w, dpi});
}

RECT primary_monitor_rect() { return all_monitors().front().rect; }

std::vector<DisplayMonitor> every_monitor() {
    std::vector<DisplayMonitor> every;
    for (const Monitor& m : all_monitors()) every.push_back(DisplayMonitor{m.rect, m.work});
    return every;
}

DisplayMonitor monitor_nearest(const RECT& rect) {
    std::vector<Monitor> all = all_monitors();
    std::size_t index = *index_of(monitor_for(rect, MONITOR_DEFAULTTONEAREST), all.size());
    return DisplayMonitor{all[index].rect, all[index].work};
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC procedure, LPARAM data) {
    if (take_fault(Call::EnumDisplayMonitors)) return FALSE;
    if (procedure == nullptr) return FALSE;
    std::vector<Monitor> all = all_monitors();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The callback gets a pointer to this copy, so what it writes there doesn't reach the
        // list. It sees the whole monitor rectangle, not the part shared with the clip.
        RECT rect = all[i].rect;
        if ((clip == nullptr || overlaps(*clip, rect)) && !procedure(handle_of(i), dc, &rect, data)) break;
    }
    return TRUE;
}

extern "C" BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
    if (take_fault(Call::GetMonitorInfoW)) return FALSE;
    std::vector<Monitor> all = all_monitors();
    std::optional<std::size_t> index = index_of(monitor, all.size());
    // The caller sets cbSize first: it tells whether the buffer is a MONITORINFO or the longer
    // MONITORINFOEXW, which has room for the device name below.
    if (!index || info == nullptr || info->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = all[*index].rect;
    info->rcWork = all[*index].work;
    info->dwFlags = *index == 0 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize >= sizeof(MONITORINFOEXW))
        copy_text(static_cast<MONITORINFOEXW*>(info)->szDevice, 32, display_name(*index + 1));
    return TRUE;
}

extern "C" HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    if (take_fault(Call::MonitorFromPoint)) return nullptr;
    // One pixel wide and high, since a rectangle without area would share nothing with the monitor
    // it lies on.
    return monitor_for(RECT{point.x, point.y, point.x + 1, point.y + 1}, flags);
}

extern "C" HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (rect == nullptr) return nullptr;
    // An empty rectangle is found by its corner, as a point.
    RECT r = *rect;
    if (r.right <= r.left) r.right = r.left + 1;
    if (r.bottom <= r.top) r.bottom = r.top + 1;
    return monitor_for(r, flags);
}

extern "C" HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    if (take_fault(Call::MonitorFromWindow)) return nullptr;
    RECT rect{};
    // Without a rectangle there's nothing to measure from, so a request for the nearest gets the
    // primary too.
    if (!GetWindowRect(window, &rect)) return flags == MONITOR_DEFAULTTONULL ? nullptr : handle_of(0);
    return MonitorFromRect(&rect, flags);
}

extern "C" BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, DISPLAY_DEVICEW* info, DWORD) {
    if (take_fault(Call::EnumDisplayDevicesW)) return FALSE;
    if (info == nullptr || index != 0) return FALSE;
    bool monitor = device != nullptr;  // a display's monitors, else the displays
    std::u16string description = u"Generic PnP Monitor";
    if (monitor) {
        std::u16string_view name(device);
        std::vector<Monitor> all = all_monitors();
        // A monitor is matched by the name GetMonitorInfoW gives it, numbered from 1. An unknown
        // name, or a monitor with no description, keeps the generic text.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (name == display_name(i + 1) && !all[i].description.empty()) description = all[i].description;
    }
    copy_text(info->DeviceName, 32, monitor ? u"\\\\.\\DISPLAY1\\Monitor0" : u"\\\\.\\DISPLAY1");
    copy_text(info->DeviceString, 128, monitor ? description : std::u16string(u"Virtual display adapter"));
    info->StateFlags = 1;
    copy_text(info->DeviceID, 128, monitor ? u"\\\\?\\DISPLAY#YAT0001#1&0&UID0#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}"
                                          : u"PCI\\VEN_0000");
    copy_text(info->DeviceKey, 128, u"");
    return TRUE;
}

extern "C" HRESULT GetDpiForMonitor(HMONITOR monitor, int, UINT* dpi_x, UINT* dpi_y) {
    if (take_fault(Call::GetDpiForMonitor)) return E_FAIL;
    std::vector<Monitor> all = all_monitors();
    std::optional<std::size_t> index = index_of(monitor, all.size());
    // Errors go back in the HRESULT, with no last error set here. Past this check a monitor's own
    // DPI wins, and 0 falls back to the system's.
    if (!index || dpi_x == nullptr || dpi_y == nullptr) return E_INVALIDARG;
    *dpi_x = *dpi_y = all[*index].dpi != 0 ? all[*index].dpi : GetDpiForSystem();
    return S_OK;
}
