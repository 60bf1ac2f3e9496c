// The one monitor, the system values, power notifications and the modules of
// the window layer.
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/faults.hpp"

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <mutex>
#include <thread>

#include "world.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

const HMONITOR the_monitor = reinterpret_cast<HMONITOR>(std::uintptr_t{0x10001});
constexpr char16_t theme_change[] = u"ImmersiveColorSet";

struct SystemState {
    std::mutex mutex;
    SystemValues values;
    std::map<int, std::function<void()>> watchers;
    int next_watcher = 1;
};
SystemState& state() {
    static SystemState* const instance = new SystemState();
    return *instance;
}

// The records WM_POWERBROADCAST points at, one per display state, for the life of the process.
const POWERBROADCAST_SETTING* display_record(DWORD display_state) {
    static POWERBROADCAST_SETTING records[3];
    static std::once_flag filled;
    std::call_once(filled, [] {
        for (DWORD s = 0; s < 3; ++s) {
            records[s].PowerSetting = GUID_CONSOLE_DISPLAY_STATE;
            records[s].DataLength = 4;
            std::memcpy(records[s].Data, &s, 4);
        }
    });
    return &records[display_state < 3 ? display_state : 1];
}

RECT screen() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

bool overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void copy_text(WCHAR* out, std::size_t capacity, std::u16string_view text) {
    std::size_t n = std::min(text.size(), capacity - 1);
    text.copy(out, n);
    out[n] = 0;
}

// Further monitors are numbered after the primary one: handle 0x10002 is the
// first of `more_monitors`, "\\.\DISPLAY2" its device.
std::optional<MonitorValues> further_monitor(HMONITOR monitor) {
    auto index = reinterpret_cast<std::uintptr_t>(monitor) - reinterpret_cast<std::uintptr_t>(the_monitor) - 1;
    std::vector<MonitorValues> more = system_values().more_monitors;
    if (index >= more.size()) return std::nullopt;
    return more[index];
}
HMONITOR further_handle(std::size_t index) {
    return reinterpret_cast<HMONITOR>(reinterpret_cast<std::uintptr_t>(the_monitor) + 1 + index);
}
std::u16string display_name(std::size_t number) { return u"\\\\.\\DISPLAY" + yat::platform::to_wide(std::to_string(number)); }

}  // namespace

SystemValues system_values() {
    std::lock_guard lock(state().mutex);
    return state().values;
}

void set_system_values(const SystemValues& values) {
    SystemValues before;
    std::vector<std::function<void()>> watchers;
    {
        std::lock_guard lock(state().mutex);
        before = state().values;
        state().values = values;
        for (auto& [id, watcher] : state().watchers) watchers.push_back(watcher);
    }
    if (before.dark_theme != values.dark_theme) {
        std::vector<HWND> windows;
        {
            std::lock_guard lock(world().mutex);
            windows = world().top_level;
        }
        for (HWND w : windows) PostMessageW(w, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(theme_change));
        invalidate_all_pictures();
    }
    if (before.animations != values.animations || before.text_scale != values.text_scale)
        std::thread([watchers = std::move(watchers)] {
            for (const auto& w : watchers) w();
        }).detach();
}

int watch_ui_settings(std::function<void()> changed) {
    std::lock_guard lock(state().mutex);
    int id = state().next_watcher++;
    state().watchers.emplace(id, std::move(changed));
    return id;
}

void unwatch_ui_settings(int id) {
    std::lock_guard lock(state().mutex);
    state().watchers.erase(id);
}

void register_system_modules() {
    register_module("ntdll.dll", {{"RtlGetVersion", reinterpret_cast<FARPROC>(&RtlGetVersion)}});
    register_module("Shcore.dll", {{"GetDpiForMonitor", reinterpret_cast<FARPROC>(&GetDpiForMonitor)}});
    register_module("Microsoft.WindowsAppRuntime.Bootstrap.dll",
                    {{"MddBootstrapInitialize2", reinterpret_cast<FARPROC>(&MddBootstrapInitialize2)}});
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

// The display state arrives as the first notification, as the system sends it
// on registration; the record it points at lives as long as the process.
extern "C" HPOWERNOTIFY RegisterPowerSettingNotification(HANDLE recipient, const GUID* setting, DWORD) {
    if (take_fault(Call::RegisterPowerSettingNotification)) return nullptr;
    if (setting == nullptr || std::memcmp(setting, &GUID_CONSOLE_DISPLAY_STATE, sizeof(GUID)) != 0 ||
        !IsWindow(recipient)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PostMessageW(recipient, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                 reinterpret_cast<LPARAM>(display_record(system_values().display_state)));
    return recipient;
}

extern "C" BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY) {
    if (take_fault(Call::UnregisterPowerSettingNotification)) return FALSE;
    return TRUE;
}

extern "C" BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC procedure, LPARAM data) {
    if (take_fault(Call::EnumDisplayMonitors)) return FALSE;
    if (procedure == nullptr) return FALSE;
    RECT whole = screen();
    if ((clip == nullptr || overlaps(*clip, whole)) && !procedure(the_monitor, dc, &whole, data)) return TRUE;
    std::vector<MonitorValues> more = system_values().more_monitors;
    for (std::size_t i = 0; i < more.size(); ++i) {
        RECT rect = more[i].rect;
        if ((clip == nullptr || overlaps(*clip, rect)) && !procedure(further_handle(i), dc, &rect, data)) break;
    }
    return TRUE;
}

extern "C" BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
    if (take_fault(Call::GetMonitorInfoW)) return FALSE;
    std::optional<MonitorValues> further = further_monitor(monitor);
    if ((monitor != the_monitor && !further) || info == nullptr || info->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (further) {
        info->rcMonitor = further->rect;
        info->rcWork = further->work;
        info->dwFlags = 0;
        if (info->cbSize >= sizeof(MONITORINFOEXW)) {
            auto number = reinterpret_cast<std::uintptr_t>(monitor) - reinterpret_cast<std::uintptr_t>(the_monitor) + 1;
            copy_text(static_cast<MONITORINFOEXW*>(info)->szDevice, 32, display_name(number));
        }
        return TRUE;
    }
    info->rcMonitor = screen();
    info->rcWork = screen();
    info->dwFlags = MONITORINFOF_PRIMARY;
    if (info->cbSize >= sizeof(MONITORINFOEXW))
        copy_text(static_cast<MONITORINFOEXW*>(info)->szDevice, 32, u"\\\\.\\DISPLAY1");
    return TRUE;
}

extern "C" HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    if (take_fault(Call::MonitorFromPoint)) return nullptr;
    auto inside = [&](const RECT& r) {
        return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
    };
    if (inside(screen())) return the_monitor;
    std::vector<MonitorValues> more = system_values().more_monitors;
    for (std::size_t i = 0; i < more.size(); ++i)
        if (inside(more[i].rect)) return further_handle(i);
    return flags != MONITOR_DEFAULTTONULL ? the_monitor : nullptr;
}

extern "C" HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    if (take_fault(Call::MonitorFromWindow)) return nullptr;
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return flags == MONITOR_DEFAULTTONULL ? nullptr : the_monitor;
    return overlaps(rect, screen()) || flags != MONITOR_DEFAULTTONULL ? the_monitor : nullptr;
}

extern "C" BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, DISPLAY_DEVICEW* info, DWORD) {
    if (take_fault(Call::EnumDisplayDevicesW)) return FALSE;
    if (info == nullptr || index != 0) return FALSE;
    bool monitor = device != nullptr;  // a display's monitors, else the displays
    std::u16string description = u"Generic PnP Monitor";
    if (monitor) {
        std::u16string_view name(device);
        std::vector<MonitorValues> more = system_values().more_monitors;
        for (std::size_t i = 0; i < more.size(); ++i)
            if (name == display_name(i + 2) && !more[i].description.empty()) description = more[i].description;
    }
    copy_text(info->DeviceName, 32, monitor ? u"\\\\.\\DISPLAY1\\Monitor0" : u"\\\\.\\DISPLAY1");
    copy_text(info->DeviceString, 128, monitor ? description : std::u16string(u"Virtual display adapter"));
    info->StateFlags = 1;
    copy_text(info->DeviceID, 128, monitor ? u"\\\\?\\DISPLAY#YAT0001#1&0&UID0#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}"
                                          : u"PCI\\VEN_0000");
    copy_text(info->DeviceKey, 128, u"");
    return TRUE;
}

extern "C" NTSTATUS RtlGetVersion(RTL_OSVERSIONINFOW* info) {
    if (take_fault(Call::RtlGetVersion)) return static_cast<NTSTATUS>(0xC0000001);
    if (info == nullptr) return static_cast<NTSTATUS>(0xC000000D);  // STATUS_INVALID_PARAMETER
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = system_values().build;
    info->dwPlatformId = 2;
    info->szCSDVersion[0] = 0;
    return 0;
}

extern "C" HRESULT GetDpiForMonitor(HMONITOR monitor, int, UINT* dpi_x, UINT* dpi_y) {
    if (take_fault(Call::GetDpiForMonitor)) return E_FAIL;
    std::optional<MonitorValues> further = further_monitor(monitor);
    if ((monitor != the_monitor && !further) || dpi_x == nullptr || dpi_y == nullptr) return E_INVALIDARG;
    *dpi_x = *dpi_y = further && further->dpi != 0 ? further->dpi : GetDpiForSystem();
    return S_OK;
}

extern "C" HRESULT MddBootstrapInitialize2(UINT, LPCWSTR, ULONGLONG, int) {
    if (take_fault(Call::MddBootstrapInitialize2)) return E_FAIL;
    return system_values().bootstrap_result;
}
