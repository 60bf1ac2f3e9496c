/*
 * Prepares what a top-level window needs at creation: style bits from a chrome, a size scaled to
 * the system DPI and grown by the frame, a registered class and, once the HWND exists, the XAML
 * island inside it.
 */
#include "window/window_style.hpp"

#include <set>
#include <string>

#include "window/content_layout.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/metrics.hpp"

namespace yat::xaml {

WindowStyle window_style(const YatXamlChrome* chrome) {
    WindowStyle style{WS_OVERLAPPEDWINDOW, 0};
    if (chrome == nullptr) return style;
    // Kinds 1 and 2 pass through; any other number becomes 0.
    style.frame_kind = chrome->frame_kind == 1 || chrome->frame_kind == 2 ? chrome->frame_kind : 0;
    if (chrome->resizable == 0) style.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    return style;
}

void scale_to_system_dpi(std::int32_t& width, std::int32_t& height) {
    const UINT dpi = GetDpiForSystem();
    if (dpi == 0 || dpi == 96) return;
    // At 144 DPI a width of 400 becomes 600.
    width = MulDiv(width, static_cast<int>(dpi), 96);
    height = MulDiv(height, static_cast<int>(dpi), 96);
}

void grow_by_frame(std::int32_t& width, std::int32_t& height, const WindowStyle& style) {
    RECT frame{0, 0, width, height};
    if (!AdjustWindowRect(&frame, style.style, FALSE)) return;
    width = frame.right - frame.left;
    if (style.frame_kind != 1) height = frame.bottom - frame.top;
}

void register_window_class(const char16_t* name, WNDPROC procedure) {
    static std::set<std::u16string> registered;
    // The name is noted before registering, so a second call with the same name returns here even
    // if it brings another procedure.
    if (!registered.insert(name).second) return;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = name;
    RegisterClassExW(&window_class);
}

// Needs window.window to exist already. The island's own window is asked for after Initialize has
// tied the source to it.
void attach_island(ShimWindow& window) {
    window.source = mux::Hosting::DesktopWindowXamlSource();
    window.source.Initialize(::xaml::Microsoft::UI::GetWindowIdFromWindow(window.window));
    fit_island(window);
    window.island_window = ::xaml::Microsoft::UI::GetWindowFromWindowId(window.source.SiteBridge().WindowId());
}

}  // namespace yat::xaml
