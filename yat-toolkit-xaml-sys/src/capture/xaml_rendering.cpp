// The fallback picture: the window's XAML content rendered by the XAML
// renderer itself, clipped to the client area.
#include <algorithm>

#include "capture/capture_steps.hpp"
#include "host/diagnostics.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/imaging.hpp"

namespace yat::xaml {

namespace {

using ::xaml::Windows::Foundation::AsyncStatus;

// Polls until the operation leaves Started or 20 s pass; true when it completed.
template <class T>
bool finished(const ::xaml::Windows::Foundation::IAsyncOperation<T>& operation, const char* step) {
    ULONGLONG began = GetTickCount64();
    while (operation.Status() == AsyncStatus::Started && GetTickCount64() - began < 20'000) pump_or_sleep();
    AsyncStatus status = operation.Status();
    if (status == AsyncStatus::Completed) return true;
    HRESULT error = status == AsyncStatus::Error ? operation.ErrorCode() : S_OK;
    diagnostic("capture failed at %s (status %d, hr=0x%08X)", step, static_cast<int>(status),
               static_cast<unsigned>(error));
    return false;
}

}  // namespace

std::int32_t capture_xaml_tree(const ::xaml::Microsoft::UI::Xaml::UIElement& root, HWND window, const char* path) {
    if (!root) return capture_no_window;
    pump_until_presented();
    ::xaml::Microsoft::UI::Xaml::Media::Imaging::RenderTargetBitmap bitmap;
    auto render = bitmap.RenderAsync(root);
    if (!finished(render, "render")) return capture_render_incomplete;
    auto reading = bitmap.GetPixelsAsync();
    if (!finished(reading, "pixels")) return capture_pixels_incomplete;
    std::vector<std::uint8_t> pixels = reading.GetResults();
    int stride_pixels = bitmap.PixelWidth();
    int width = stride_pixels;
    int height = bitmap.PixelHeight();
    // A minimised window's client reads as empty: its content keeps its own size then.
    RECT client{};
    if (window != nullptr && !IsIconic(window) && GetClientRect(window, &client)) {
        width = std::min<int>(width, client.right - client.left);
        height = std::min<int>(height, client.bottom - client.top);
    }
    if (width < 1 || height < 1) return capture_empty;
    return save_capture_png(width, height, stride_pixels * 4, pixels.data(), path);
}

}  // namespace yat::xaml
