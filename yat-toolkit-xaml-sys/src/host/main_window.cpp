// The main window: a top-level window of class "yat_xaml_host" carrying one
// island whose root Canvas holds the backend's content Canvas and the focus
// parking element. Its window procedure turns window messages into the
// process-wide handlers and runs the calls posted to the UI thread.
#include <cmath>
#include <cstring>

#include "input/pointer_services.hpp"
#include "host/bootstrap.hpp"
#include "host/diagnostics.hpp"
#include "host/guard.hpp"
#include "host/main_window.hpp"
#include "host/message_loop.hpp"
#include "host/stop_signals.hpp"
#include "system/taskbar_button.hpp"
#include "theme/theme.hpp"
#include "window/content_layout.hpp"
#include "window/frame.hpp"
#include "window/window_style.hpp"
#include "yat/base/env.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/system.hpp"

namespace yat::xaml {

namespace {

// Smallest content size at 96 DPI, stored before the window is made and applied in
// WM_GETMINMAXINFO; with both at zero the system's own minimum stands.
int fallback_min_width = 0;
int fallback_min_height = 0;
// These four stay null until the backend installs them, and each use tests for that, so messages
// that arrive earlier are simply not reported.
YatXamlResizeFn resize_handler = nullptr;
YatXamlKeyWindowFn key_window_handler = nullptr;
YatXamlVoidFn quit_handler = nullptr;
YatXamlBackingScaleFn backing_scale_handler = nullptr;

// The layout runs first because the size it returns is what the handler is told.
void layout_main_window(MainWindow& record) {
    auto [width, height] = layout_window_content(record);
    if (resize_handler != nullptr) resize_handler(width, height);
}

}  // namespace

void relayout_main_window() {
    if (MainWindow* record = main_window_record(); record != nullptr && record->root) layout_main_window(*record);
}

namespace {

// Messages already arrive while CreateWindowExW runs, before create_main_window stores the record,
// so the record can be null here; the cases that lay out also check that it belongs to this
// window. A result from frame_hook ends the message ahead of all the cases below.
LRESULT main_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (std::optional<LRESULT> handled = frame_hook(window, message, wparam, lparam)) return *handled;
    MainWindow* record = main_window_record();
    if (is_taskbar_button_created(message)) {
        reapply_taskbar_button();
        return 0;
    }
    switch (message) {
        case WM_SIZE:
            // A minimised window keeps its content as it was: laid out at the
            // empty client, it would be rebuilt twice and capture as nothing.
            if (wparam != SIZE_MINIMIZED && record != nullptr && record->window == window &&
                record->island_window != nullptr) {
                fit_island(*record);
                refresh_frame(window);
                layout_main_window(*record);
            }
            report_window_state(window, wparam);
            return 0;
        case WM_ACTIVATE:
            // The low word is zero when the window loses activation, reported as 3; any other
            // value is a gain, reported as 2. The high word only tells whether the window is
            // minimised and is masked off.
            if (key_window_handler != nullptr) key_window_handler((wparam & 0xFFFF) != 0 ? 2 : 3);
            break;
        case WM_SETFOCUS:
            if (focus_island(record)) return 0;
            break;
        case WM_CLOSE:
            // The backend decides: it ends the loop and destroys the window.
            if (quit_handler != nullptr) quit_handler();
            return 0;
        // Destroying the window does not end the loop; that takes yat_xaml_quit.
        case WM_DESTROY:
            return 0;
        case WM_SETTINGCHANGE:
            if (is_theme_change(lparam)) system_theme_changed();
            break;
        case WM_GETMINMAXINFO:
            if (fallback_min_width > 0 || fallback_min_height > 0) {
                // A minimum of 400 by 300 at 144 DPI becomes a client of 600 by 450 pixels.
                // AdjustWindowRectEx then adds the frame, because ptMinTrackSize measures the
                // whole window; it moves left and top below zero, hence the subtractions.
                const UINT window_dpi = GetDpiForWindow(window);
                const int dpi = window_dpi != 0 ? static_cast<int>(window_dpi) : 96;
                RECT frame{0, 0, MulDiv(fallback_min_width, dpi, 96), MulDiv(fallback_min_height, dpi, 96)};
                AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                                   static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
                auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
                info->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
                return 0;
            }
            break;
        case WM_POWERBROADCAST:
            // Other power settings can arrive by the same message, so the GUID is compared and the
            // length checked before four bytes are copied out of the payload.
            if (wparam == PBT_POWERSETTINGCHANGE && lparam != 0) {
                auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lparam);
                if (std::memcmp(&setting->PowerSetting, &GUID_CONSOLE_DISPLAY_STATE, sizeof(GUID)) == 0 &&
                    setting->DataLength >= 4)
                    std::memcpy(&display_state_slot(), setting->Data, 4);
            }
            return TRUE;
        case WM_DPICHANGED:
            // The window takes its new rectangle before the frame and content are worked out, so
            // both are measured at the new size.
            take_suggested_rect(window, lparam);
            if (record != nullptr && record->window == window && record->island_window != nullptr) {
                refresh_frame(window);
                layout_main_window(*record);
            }
            // The low word is the new DPI, so 144 is reported as a scale of 1.5. This goes out
            // even when there is no record to lay out.
            if (backing_scale_handler != nullptr)
                backing_scale_handler(main_window_context, static_cast<double>(wparam & 0xFFFF) / 96.0);
            break;
        case WM_POSTED_CALL:
            run_posted_call(lparam);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Tab past either end comes back in at the other end of the island.
void wrap_tab_focus(const mux::Hosting::DesktopWindowXamlSource& source) {
    // NavigateFocus can raise TakeFocusRequested again before it returns, for instance when
    // nothing in the island takes focus; the flag stops that from recursing. It is shared because
    // the handler outlives this function, and the catch below lets it be cleared after a failure
    // too.
    auto running = std::make_shared<bool>(false);
    source.TakeFocusRequested([running](const mux::Hosting::DesktopWindowXamlSource& sender,
                                        const mux::Hosting::DesktopWindowXamlSourceTakeFocusRequestedEventArgs& args) {
        using Reason = mux::Hosting::XamlSourceFocusNavigationReason;
        Reason reason = args.Request().Reason();
        if ((reason != Reason::First && reason != Reason::Last) || *running) return;
        *running = true;
        try {
            sender.NavigateFocus(args.Request());
        } catch (...) {
            // focus stays where it was
        }
        *running = false;
    });
}

// Builds the window, the island and the root in that order and publishes them last. Until then the
// unique_ptr owns the record, so an exception frees it on its way to yat_xaml_window_new. Null
// means the UI thread could not be prepared.
MainWindow* create_main_window(const char* title, int32_t width, int32_t height, const YatXamlChrome* chrome) {
    auto record = std::make_unique<MainWindow>();
    if (!prepare_ui_thread(*record)) return nullptr;
    record->application = make_application();
    install_crash_report();
    read_forced_theme();
    register_window_class(u"yat_xaml_host", &main_window_procedure);

    WindowStyle style = window_style(chrome);
    scale_to_system_dpi(width, height);
    if (!env_utf8("YAT_CAPTURE_SCALE").value_or("").empty() || style.frame_kind == 2) {
        // The capture tools ask for outer sizes; frameless windows have no frame to add.
    } else {
        grow_by_frame(width, height, style);
    }
    HWND window = CreateWindowExW(0, u"yat_xaml_host", hstring_from_utf8(title).c_str(), style.style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, width, height, nullptr, nullptr, nullptr, nullptr);
    record->window = window;
    bool backdrop = install_frame(window, main_window_context, chrome);
    apply_initial_position(window, chrome);
    attach_island(*record);
    wrap_tab_focus(record->source);
    RegisterPowerSettingNotification(window, &GUID_CONSOLE_DISPLAY_STATE, DEVICE_NOTIFY_WINDOW_HANDLE);
    apply_dark_title_bar(window);
    // A second attempt, made only when install_frame reported no backdrop. Its success decides
    // below whether the root needs a brush of its own.
    if (!backdrop) {
        DWORD main_backdrop = 2;
        backdrop = DwmSetWindowAttribute(window, DWMWA_SYSTEMBACKDROP_TYPE, &main_backdrop, sizeof main_backdrop) == S_OK;
    }
    record->root = muxc::Canvas();
    record->root.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
    record->root.VerticalAlignment(mux::VerticalAlignment::Stretch);
    record->root.RequestedTheme(requested_theme());
    record->source.Content(record->root);
    bool dark = effective_dark_mode();
    // A forced theme always paints a solid colour. Without a backdrop the root takes the theme's
    // page brush, or a solid colour when an appearance was chosen or the lookup gives no brush.
    // With a backdrop only a chosen appearance paints; otherwise the root stays unpainted and the
    // backdrop shows through.
    if (forced_theme() != 0) {
        record->root.Background(mux::Media::SolidColorBrush(solid_background(dark)));
    } else if (!backdrop) {
        auto page = appearance_choice() == 0
                        ? record->application.Resources()
                              .TryLookup(::xaml::box_value(u"ApplicationPageBackgroundThemeBrush"))
                              .try_as<mux::Media::Brush>()
                        : mux::Media::Brush(nullptr);
        record->root.Background(page ? page : mux::Media::SolidColorBrush(solid_background(dark)));
    } else if (appearance_choice() != 0) {
        record->root.Background(mux::Media::SolidColorBrush(solid_background(dark)));
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    wait_until_loaded(record->root, 4000);
    // The window's entry gets the island and root before refresh_frame runs, so code that finds
    // the window through its entry sees both.
    if (WindowEntry* entry = entry_for(window)) {
        entry->island_window = record->island_window;
        entry->root = record->root;
    }
    refresh_frame(window);
    record->content = muxc::Canvas();
    muxc::Canvas::SetLeft(record->content, 0);
    muxc::Canvas::SetTop(record->content, 0);
    record->root.Children().Append(record->content);
    // Transparent, one unit in size and placed outside the visible area, so it is never seen. It
    // is no tab stop, which keeps the Tab key from landing on it.
    record->focus_parking = muxc::ContentControl();
    record->focus_parking.Width(1);
    record->focus_parking.Height(1);
    record->focus_parking.Opacity(0);
    record->focus_parking.IsTabStop(false);
    muxc::Canvas::SetLeft(record->focus_parking, -100);
    muxc::Canvas::SetTop(record->focus_parking, -100);
    record->root.Children().Append(record->focus_parking);
    watch_pointer_kind(record->root);
    // From here the process-wide slot holds the record, and nothing in this function frees it. The
    // slot is filled before the handle is published, so a posted call that looks the record up, as
    // the one closing the window does, finds it.
    MainWindow* published = record.release();
    set_main_window_record(published);
    publish_main_window(window);
    // Dividing by the window's scale turns pixels into layout units: a caption of 48 at scale 1.5
    // is reported as 32.
    report_title_inset(window, caption_height(window) / window_scale(window));
    return published;
}

}  // namespace

// Starts as on, which holds until the first power notification overwrites it.
DWORD& display_state_slot() {
    static DWORD state = 1;
    return state;
}

namespace body {

void* yat_xaml_window_new(const char* title, int32_t width, int32_t height, int32_t min_width, int32_t min_height,
                          const YatXamlChrome* chrome) {
    // Stored before creation, since the system asks for the minimum size while CreateWindowExW is
    // still running.
    fallback_min_width = min_width;
    fallback_min_height = min_height;
    // Before the window reaches the display: a display that ends while the
    // start goes on still closes the application once its loop runs.
    watch_display_loss();
    // No exception leaves this entry: each one becomes a diagnostic line and a null answer.
    try {
        return create_main_window(title, width, height, chrome);
    } catch (const ::xaml::hresult_error& error) {
        diagnostic("XAML Islands init failed: hr=0x%08X %s", static_cast<unsigned>(error.code()),
                   hstring_to_utf8(error.message()).c_str());
    } catch (...) {
        diagnostic("XAML Islands init failed (unknown C++ exception)");
    }
    return nullptr;
}

// A second call finds the record's window null and returns. The record itself is kept, so later
// lookups still find it, with no window.
void yat_xaml_destroy_main_window() {
    MainWindow* record = main_window_record();
    if (record == nullptr || record->window == nullptr) return;
    HWND window = record->window;
    // Withdrawing first keeps other threads from posting to a window about to go. The record's
    // window is cleared before DestroyWindow, so messages sent during destruction fail the
    // ownership checks in the window procedure and lay nothing out.
    withdraw_main_window();
    record->window = nullptr;
    forget_window(window);
    DestroyWindow(window);
}

// A handler installed after the window exists is told the current size at once, without waiting
// for the next resize. Null turns reporting off.
void yat_xaml_window_on_resize(void*, YatXamlResizeFn handler) {
    resize_handler = handler;
    MainWindow* record = main_window_record();
    if (record != nullptr && record->window != nullptr && record->root) layout_main_window(*record);
}

void yat_xaml_set_key_window_handler(YatXamlKeyWindowFn handler) { key_window_handler = handler; }
// With no quit handler the close button does nothing, because WM_CLOSE is answered without
// destroying the window.
void yat_xaml_set_quit_handler(YatXamlVoidFn handler) { quit_handler = handler; }
void yat_xaml_set_backing_scale_handler(YatXamlBackingScaleFn handler) { backing_scale_handler = handler; }

}  // namespace body

}  // namespace yat::xaml
