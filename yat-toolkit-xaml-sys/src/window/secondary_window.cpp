// Secondary windows: top-level windows of class "yat_xaml_win2", each with its
// own island, known to the backend by the context given at creation. Closing
// one from its frame only hides it and tells the backend, which destroys it.
#include "input/pointer_services.hpp"
#include "host/diagnostics.hpp"
#include "host/guard.hpp"
#include "theme/theme.hpp"
#include "toolbar/toolbar_state.hpp"
#include "window/content_layout.hpp"
#include "window/frame.hpp"
#include "window/window_state.hpp"
#include "window/window_style.hpp"

namespace yat::xaml {

namespace {

// Null while the window is still being created and again once its destruction has begun; the
// window procedure has to cope with both.
SecondaryWindow* record_of(HWND window) {
    auto found = secondary_windows().find(window);
    return found != secondary_windows().end() ? found->second : nullptr;
}

// The island is fitted before the frame is refreshed and the content placed; the backend hears of
// the new size last, when the layout already holds.
void lay_out(SecondaryWindow& record) {
    if (record.island_window == nullptr || !record.root) return;
    fit_island(record);
    refresh_frame(record.window);
    auto [width, height] = layout_window_content(record);
    if (secondary_handlers().resize != nullptr) secondary_handlers().resize(record.context, width, height);
}

LRESULT secondary_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The frame goes first, as it may claim a message such as a hit test for itself.
    if (std::optional<LRESULT> handled = frame_hook(window, message, wparam, lparam)) return *handled;
    SecondaryWindow* record = record_of(window);
    const SecondaryHandlers& handlers = secondary_handlers();
    switch (message) {
        case WM_SIZE:
            if (record == nullptr) return 0;
            // A minimised window keeps its last layout, but the state change is still reported.
            if (wparam != SIZE_MINIMIZED) lay_out(*record);
            report_window_state(window, wparam);
            return 0;
        case WM_DPICHANGED:
            // The suggested rectangle is taken before the layout, which then measures the new size
            // at the new DPI.
            take_suggested_rect(window, lparam);
            if (record != nullptr) lay_out(*record);
            break;
        case WM_ACTIVATE:
            if (record != nullptr && handlers.activation != nullptr)
                handlers.activation(record->context, (wparam & 0xFFFF) != 0 ? 1 : 0);
            break;
        case WM_SETFOCUS:
            if (focus_island(record)) return 0;
            break;
        case WM_CLOSE:
            if (record != nullptr) {
                if (handlers.close != nullptr) handlers.close(record->context);
                ShowWindow(window, SW_HIDE);
            }
            // Returning without DefWindowProcW matters: its default for WM_CLOSE destroys the
            // window, while the backend still holds the handle.
            return 0;
        case WM_SETTINGCHANGE:
            if (is_theme_change(lparam)) apply_dark_title_bar(window);
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Builds the window in two stages: shown with an empty root until XAML has loaded it, then given
// its content and published. Before publication WM_SIZE and the other messages find no record and
// call no handler. Answers null when the window cannot be created or the island fails.
SecondaryWindow* create_secondary(const char* title, int32_t width, int32_t height, uint64_t context, int32_t owned,
                                  const YatXamlChrome* chrome) {
    register_window_class(u"yat_xaml_win2", &secondary_window_procedure);
    WindowStyle style = window_style(chrome);
    HWND owner = nullptr;
    if (owned != 0) {
        // An owned window loses resize border, minimise and maximise box; it gets its owner when a
        // main window exists, which keeps it above that one.
        style.style &= ~(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
        if (MainWindow* main = main_window_record()) owner = main->window;
    }
    scale_to_system_dpi(width, height);
    // Width and height mean the content. Kind 2 has no frame around it, so nothing is added there.
    if (style.frame_kind != 2) grow_by_frame(width, height, style);
    HWND window = CreateWindowExW(0, u"yat_xaml_win2", hstring_from_utf8(title).c_str(), style.style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, width, height, owner, nullptr, nullptr, nullptr);
    if (window == nullptr) return nullptr;
    YatXamlChrome copy = chrome != nullptr ? *chrome : YatXamlChrome{0, 0, 0, 1, 1, 0, 0, 0};
    // Changed in a copy, so the frame's hit test offers no resize bands either and the caller's
    // chrome stays untouched.
    if (owned != 0) copy.resizable = 0;
    auto record = std::make_unique<SecondaryWindow>();
    record->window = window;
    record->context = context;
    try {
        bool backdrop = install_frame(window, context, &copy);
        apply_initial_position(window, &copy);
        attach_island(*record);
        apply_dark_title_bar(window);
        record->root = muxc::Canvas();
        record->root.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
        record->root.VerticalAlignment(mux::VerticalAlignment::Stretch);
        record->root.RequestedTheme(requested_theme());
        record->source.Content(record->root);
        // With a backdrop and the system's own appearance the root stays without a background, or
        // it would cover the backdrop.
        if (!backdrop || forced_theme() != 0 || appearance_choice() != 0)
            record->root.Background(mux::Media::SolidColorBrush(solid_background(effective_dark_mode())));
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        SetForegroundWindow(window);
        // The window has to be visible by now and messages must be dispatched, as Loaded arrives
        // through them. After 2000 ms the set-up goes on regardless.
        wait_until_loaded(record->root, 2000);
        record->content = muxc::Canvas();
        record->root.Children().Append(record->content);
        watch_pointer_kind(record->root);
        // From here the raw pointer in the map owns nothing by itself: the record lives until
        // `yat_xaml_window_destroy` deletes it.
        SecondaryWindow* published = record.release();
        secondary_windows()[window] = published;
        // The entry needs island and root before `refresh_frame`, which cuts the button hole into
        // the one, and before hit tests, which search the other.
        if (WindowEntry* entry = entry_for(window)) {
            entry->island_window = published->island_window;
            entry->root = published->root;
        }
        refresh_frame(window);
        // The inset is in DIPs: a caption of 48 pixels at scale 1.5 is reported as 32.
        report_title_inset(window, caption_height(window) / window_scale(window));
        return published;
    } catch (...) {
        diagnostic("secondary window init failed");
        return nullptr;
    }
}

}  // namespace

namespace body {

void* yat_xaml_window_new2(const char* title, int32_t width, int32_t height, uint64_t context, int32_t owned,
                           const YatXamlChrome* chrome) {
    return create_secondary(title, width, height, context, owned, chrome);
}

void yat_xaml_window_destroy(void* handle) {
    if (handle == nullptr) return;
    auto* record = static_cast<SecondaryWindow*>(handle);
    HWND window = record->window;
    // Taken out of the map first: DestroyWindow sends its messages before it returns, and they
    // must not find a record that is being torn down or call the backend for it.
    secondary_windows().erase(window);
    try {
        if (record->source) record->source.Close();
    } catch (...) {
        // the island goes with its window anyway
    }
    forget_window(window);
    forget_toolbar(handle);
    if (window != nullptr) DestroyWindow(window);
    // Last, because the steps above still use the record or its address.
    delete record;
}

}  // namespace body

}  // namespace yat::xaml
