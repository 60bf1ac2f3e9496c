// The steps of a window snapshot, shared by the snapshot entries.
//
// A snapshot first makes sure the window has presented fresh frames (waking
// the display when it is off), then captures the window as the compositor
// shows it; when that fails it renders the window's XAML content instead. Every
// wait here dispatches window messages but never WM_APP + 1, so calls posted to
// the UI thread wait until the capture is over. UI thread only.
// The trap: the waits move on the window layer's clock; a test's manual clock
// moves with each 1 ms sleep, so every wait ends.
#pragma once

#include <cstdint>

#include "yat/platform/xaml/ui.hpp"

namespace yat::xaml {

// Status codes of a snapshot.
enum CaptureStatus : std::int32_t {
    capture_written = 0,
    capture_no_window = 1,
    capture_empty = 2,
    capture_encoder_failed = 4,
    capture_render_incomplete = 5,
    capture_pixels_incomplete = 6,
    capture_raised = 9,
    capture_unsupported = 10,
    capture_no_device = 11,
    capture_no_fresh_frame = 12,
    capture_window_raised = 13,
};

// Graphics capture first, the XAML rendering when it fails; the client's
// origin in the capture written to `origin` (when given) on success only.
std::int32_t capture_window(const ::xaml::Microsoft::UI::Xaml::UIElement& root, HWND window, const char* path,
                            double* origin);
std::int32_t capture_with_graphics_capture(HWND window, const char* path);
std::int32_t capture_xaml_tree(const ::xaml::Microsoft::UI::Xaml::UIElement& root, HWND window, const char* path);

// Waits for rendered frames and answers the wait's start in 100 ns units of the performance counter.
std::int64_t pump_until_presented();
// The performance counter in 100 ns units, without overflowing for any uptime.
std::int64_t performance_time_100ns(std::int64_t count, std::int64_t frequency);
// One window message other than a posted call, translated and dispatched; false for none.
bool pump_one_message();
// Pumps one message, or sleeps 1 ms when there is none.
void pump_or_sleep();

// Writes premultiplied BGRA rows as a PNG into a file this creates: exclusively,
// never through a link, readable by the user only. An existing file is not
// touched (status 4); a file this made and could not fill is removed.
std::int32_t save_capture_png(int width, int height, int stride, const std::uint8_t* pixels, const char* path);

}  // namespace yat::xaml
