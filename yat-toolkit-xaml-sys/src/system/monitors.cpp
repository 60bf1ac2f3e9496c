// Monitors, the OS build and opening URLs.
#include <cstring>
#include <mutex>
#include <vector>

#include "host/guard.hpp"
#include "system/system_queries.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/process.hpp"
#include "yat/platform/win32/system.hpp"

namespace yat::xaml {

namespace {

using DpiForMonitor = HRESULT (*)(HMONITOR, int, UINT*, UINT*);

// Looked up at run time, so the program still starts where the function is absent; the result is
// then null and fill_monitor uses the system's DPI. The library is never freed, which keeps the
// pointer valid.
DpiForMonitor dpi_for_monitor() {
    static const DpiForMonitor function = [] {
        HMODULE module = LoadLibraryW(u"Shcore.dll");
        return module ? reinterpret_cast<DpiForMonitor>(GetProcAddress(module, "GetDpiForMonitor")) : nullptr;
    }();
    return function;
}

// Returning TRUE lets the enumeration go on. The vector behind data is the caller's local, which
// is still there because EnumDisplayMonitors makes its callbacks before it returns.
BOOL collect_monitor(HMONITOR monitor, HDC, RECT*, LPARAM data) {
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    return TRUE;
}

bool fill_monitor(HMONITOR monitor, double divisor, YatXamlMonitor& record) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return false;
    auto rect = [&](const RECT& r, double& x, double& y, double& w, double& h) {
        x = r.left / divisor;
        y = r.top / divisor;
        w = (r.right - r.left) / divisor;
        h = (r.bottom - r.top) / divisor;
    };
    rect(info.rcMonitor, record.x, record.y, record.width, record.height);
    rect(info.rcWork, record.work_x, record.work_y, record.work_width, record.work_height);
    UINT dpi_x = 0, dpi_y = 0;
    DpiForMonitor dpi = dpi_for_monitor();
    // 96 DPI is a scale of 1, so 144 gives 1.5.
    record.scale = dpi != nullptr && dpi(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y) >= 0 ? dpi_x / 96.0
                                                                                        : GetDpiForSystem() / 96.0;
    record.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0 ? 1 : 0;
    std::u16string device_name(info.szDevice);
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    bool found = EnumDisplayDevicesW(info.szDevice, 0, &device, 1 /* EDD_GET_DEVICE_INTERFACE_NAME */) != FALSE;
    // Without a device id or description, the display's device name stands in, so neither text
    // depends on the second query succeeding.
    std::u16string id = found && device.DeviceID[0] != 0 ? std::u16string(device.DeviceID) : device_name;
    std::u16string name = found && device.DeviceString[0] != 0 ? std::u16string(device.DeviceString) : device_name;
    copy_utf8_cut(wide_view_to_utf8(id.data(), id.size()), record.id, sizeof record.id);
    copy_utf8_cut(wide_view_to_utf8(name.data(), name.size()), record.name, sizeof record.name);
    return true;
}

// RtlGetVersion reports the real build whatever the program's manifest declares. A failure gives
// 0, which makes the comparison with a minimum build false.
DWORD os_build() {
    static const DWORD build = [] {
        HMODULE module = LoadLibraryW(u"ntdll.dll");
        using GetVersion = NTSTATUS (*)(RTL_OSVERSIONINFOW*);
        auto get = module ? reinterpret_cast<GetVersion>(GetProcAddress(module, "RtlGetVersion")) : nullptr;
        RTL_OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        return get != nullptr && get(&info) == 0 ? info.dwBuildNumber : DWORD{0};
    }();
    return build;
}

}  // namespace

// Always ends the text with a zero when capacity is above 0. With the bytes 61 C3 A9 and capacity
// 3, n starts at 2, finds A9 to be a continuation byte and steps back to 1, leaving just the first
// letter.
void copy_utf8_cut(std::string_view text, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t n = std::min(text.size(), capacity - 1);
    // Back over continuation bytes so the cut never splits a character.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// Checks the form only: a scheme that starts with a letter, a colon, and at least one character
// after it.
bool is_absolute_uri(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(text[0])) return false;
    for (char c : text.substr(1, colon - 1))
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    // The cast matters where char is signed: bytes of 0x80 and above would be negative there and
    // be refused as control characters.
    for (char c : text.substr(colon + 1))
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return true;
}

namespace body {

// Returns the number of readable monitors, which may exceed capacity; only the first capacity
// records are written. A call with null records therefore tells how large a buffer to bring.
uint32_t yat_xaml_monitors(YatXamlMonitor* records, int32_t capacity) {
    std::vector<HMONITOR> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &collect_monitor, reinterpret_cast<LPARAM>(&monitors));
    UINT system_dpi = GetDpiForSystem();
    double divisor = system_dpi > 0 ? system_dpi / 96.0 : 1.0;
    // A monitor whose information cannot be read (unplugged meanwhile) is not
    // counted, with or without a buffer, so the two calls agree.
    uint32_t count = 0;
    for (HMONITOR monitor : monitors) {
        YatXamlMonitor record{};
        record.scale = 1.0;
        if (!fill_monitor(monitor, divisor, record)) continue;
        // Compared as 64-bit signed numbers, so a negative capacity writes nothing instead of
        // turning into a huge unsigned one.
        if (records != nullptr && static_cast<int64_t>(count) < capacity) records[count] = record;
        ++count;
    }
    return count;
}

int32_t yat_xaml_os_build_at_least_22621() { return os_build() >= 22621 ? 1 : 0; }

void yat_xaml_open_url(const char* url) {
    // The null test comes first because a string_view cannot be made from a null pointer.
    if (url == nullptr || !is_absolute_uri(url)) return;
    platform::win32::open_url(url);
}

}  // namespace body

}  // namespace yat::xaml
