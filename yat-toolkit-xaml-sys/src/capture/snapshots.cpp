// The snapshot entries: a PNG of the main or a secondary window as the user
// sees it, and where the main window's client lies in the last one.
#include "capture/capture_steps.hpp"
#include "host/diagnostics.hpp"
#include "host/guard.hpp"
#include "window/window_records.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::xaml {

namespace {

// The client's top-left in the capture, in device-independent pixels; false when unknown.
bool client_origin(HWND window, double* origin) {
    RECT frame{};
    POINT client{0, 0};
    if (DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame) != S_OK ||
        !ClientToScreen(window, &client))
        return false;
    UINT dpi = GetDpiForWindow(window);
    // 96 dpi is a scale of 1: at 144 dpi the scale is 1.5, and a client 12 pixels right of the
    // frame edge gives 8. A dpi of 0 leaves pixels unscaled.
    double scale = dpi > 0 ? dpi / 96.0 : 1.0;
    origin[0] = (client.x - frame.left) / scale;
    origin[1] = (client.y - frame.top) / scale;
    return true;
}

// The barrier for exceptions: whatever the capture throws ends as `capture_raised`, and only a
// platform error is logged, when asked for.
std::int32_t snapshot(const ShimWindow& record, const char* path, double* origin, bool report_platform_error) {
    try {
        return capture_window(record.root, record.window, path, origin);
    } catch (const ::xaml::hresult_error& error) {
        if (report_platform_error)
            diagnostic("capture threw hr=0x%08X %s", static_cast<unsigned>(error.code()),
                       hstring_to_utf8(error.message()).c_str());
    } catch (...) {
    }
    return capture_raised;
}

}  // namespace

std::int32_t capture_window(const ::xaml::Microsoft::UI::Xaml::UIElement& root, HWND window, const char* path,
                            double* origin) {
    // Cleared first, so a failed or fallback capture does not leave the position of an earlier one
    // behind.
    if (origin != nullptr) origin[0] = origin[1] = 0;
    // Holds when the call below throws a platform error, which then leads to the fallback like any
    // other failure. Other exception types pass on to `snapshot`.
    std::int32_t status = capture_window_raised;
    try {
        status = capture_with_graphics_capture(window, path);
    } catch (const ::xaml::hresult_error& error) {
        diagnostic("window capture threw hr=0x%08X %s", static_cast<unsigned>(error.code()),
                   hstring_to_utf8(error.message()).c_str());
    }
    if (status != capture_written) {
        diagnostic("window capture failed (%d); capturing the XAML tree instead", status);
        return capture_xaml_tree(root, window, path);
    }
    if (origin != nullptr) {
        double found[2] = {0, 0};
        // An unknown origin does not fail the snapshot: the picture is written and the origin
        // stays 0, 0.
        if (client_origin(window, found)) {
            origin[0] = found[0];
            origin[1] = found[1];
        }
    }
    return capture_written;
}

namespace body {

int32_t yat_xaml_snapshot_window(void* window, const char* path) {
    if (window == nullptr) return capture_no_window;
    // The cast is unchecked, so the handle has to be a `MainWindow`; a secondary window goes
    // through its own entry below.
    auto* record = static_cast<MainWindow*>(window);
    // The origin is stored in the record itself, where `yat_xaml_snapshot_origin` reads it later.
    return snapshot(*record, path, record->capture_origin, true);
}

int32_t yat_xaml_snapshot_secondary(void* window, const char* path) {
    if (window == nullptr) return capture_no_window;
    // Null for the origin, since none is kept for secondary windows; platform errors go unlogged
    // here.
    return snapshot(*static_cast<SecondaryWindow*>(window), path, nullptr, false);
}

// Takes no picture, only copies what the last snapshot stored: 0, 0 after one that fell back to
// the XAML rendering. `origin` needs room for two doubles.
int32_t yat_xaml_snapshot_origin(void* window, double* origin) {
    if (window == nullptr || origin == nullptr) return 1;
    const auto* record = static_cast<const MainWindow*>(window);
    origin[0] = record->capture_origin[0];
    origin[1] = record->capture_origin[1];
    return 0;
}

}  // namespace body

}  // namespace yat::xaml
