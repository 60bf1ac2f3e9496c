// Scenarios of secondary windows, window operations and frames.
#include "host/handles.hpp"
#include "shim_child.hpp"
#include "system/system_queries.hpp"
#include "window/frame.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/xaml/testing.hpp"

namespace shim_child {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// Gives the Win32 window behind a shim window handle, so that a scenario can read styles, sizes
// and visibility from the system instead of asking the shim about its own work.
HWND hwnd_of(void* window) { return yat::xaml::testing::window_of(window); }

// The boxed handle is needed just long enough to reach the element. The returned Canvas holds a
// reference of its own, so it outlives the handle and callers have nothing to destroy.
muxc::Canvas content_of(void* window) {
    void* handle = yat_xaml_window2_content(window);
    auto canvas = yat::xaml::testing::element_of(handle).as<muxc::Canvas>();
    yat_xaml_destroy(handle);
    return canvas;
}

// Size and position are set before the element joins the canvas, and the element is returned for
// further changes such as disabling it. A button placed at 10, 2 with size 60 by 20 covers x 10 to
// 70 and y 2 to 22, which is how the points in `hit_tests` are chosen.
template <class T>
T place(const muxc::Canvas& canvas, double x, double y, double w, double h) {
    T element;
    element.Width(w);
    element.Height(h);
    muxc::Canvas::SetLeft(element, x);
    muxc::Canvas::SetTop(element, y);
    canvas.Children().Append(element);
    return element;
}

// Asks for full screen twice in a row, then goes straight to maximised without passing through
// normal, and prints the style bits after each step.
int full_screen() {
    register_modules();
    open_main_window();
    // Installed before the second window exists, so reports about that window are printed among
    // the style lines, in the order in which they come.
    yat_xaml_set_window_state_handler([](uint64_t context, int32_t state) {
        say("state %lld %d", static_cast<long long>(context), state);
    });
    void* window = yat_xaml_window_new2("second", 300, 200, 7, 0, nullptr);
    HWND hwnd = hwnd_of(window);
    for (int32_t state : {3, 3}) {
        yat_xaml_window_set_state(window, state);
        LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is
        // compared. A test for nonzero would also accept a window that has a mere border.
        say("popup %d caption %d", (style & WS_POPUP) != 0, (style & WS_CAPTION) == WS_CAPTION);
    }
    yat_xaml_window_set_state(window, 2);
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    say("maximised %d caption %d", IsZoomed(hwnd), (style & WS_CAPTION) == WS_CAPTION);
    yat_xaml_window_destroy(window);
    return 0;
}

// Each state through a change of scale to 192 and back to 96: the window
// given back to normal has its size in DIPs at the scale it comes back at,
// whether normal, maximised, minimised or full screen meanwhile.
int scale_change_states() {
    register_modules();
    open_main_window();
    const struct {
        const char* name;
        int32_t state;
    } rows[] = {{"normal", 0}, {"maximised", 2}, {"minimised", 1}, {"full screen", 3}};
    // A window of its own for each row keeps the state and scale history of one row out of the
    // next.
    for (const auto& row : rows) {
        void* window = yat_xaml_window_new2("second", 300, 200, 7, 0, nullptr);
        HWND hwnd = hwnd_of(window);
        // Puts the window in the row's state, changes the scale while it is in that state, and
        // measures the client area after the return to normal. Measuring sooner would give the
        // size of the maximised, minimised or full screen window.
        auto normal_at = [&](UINT dpi) {
            yat_xaml_window_set_state(window, row.state);
            yat::platform::win32::set_system_dpi(dpi);
            yat::platform::win32::inject(yat::platform::win32::DpiChange{hwnd, dpi});
            // The scale change is handled through the message queue, so messages are pumped until
            // the window itself answers the new DPI. GetMessageW gives 0 for WM_QUIT and -1 for an
            // error, and both end the wait.
            while (GetDpiForWindow(hwnd) != dpi) {
                MSG msg;
                if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            yat_xaml_window_set_state(window, 0);
            RECT client{};
            GetClientRect(hwnd, &client);
            return client;
        };
        // The order matters: the second call starts from the window the first one left at 192. A
        // client area 300 DIPs wide measures 600 pixels at 192 and 300 at 96, so a size kept in
        // pixels across the change would show.
        const RECT at_192 = normal_at(192);
        const RECT at_96 = normal_at(96);
        say("%s %d %d then %d %d", row.name, static_cast<int>(at_192.right), static_cast<int>(at_192.bottom),
            static_cast<int>(at_96.right), static_cast<int>(at_96.bottom));
        yat_xaml_window_destroy(window);
    }
    return 0;
}

int limits() {
    // Set before any window is made, so that the windows start at a scale of 144 / 96 = 1.5. A
    // limit of 400 DIPs is then 600 pixels, which tells it apart from a limit taken as pixels.
    yat::platform::win32::set_system_dpi(144);
    register_modules();
    open_main_window();
    void* window = yat_xaml_window_new2("second", 900, 600, 7, 0, nullptr);
    yat_xaml_window_set_limits(window, 400, 0, 0, 0);
    HWND hwnd = hwnd_of(window);
    // Asks for a width of 100 pixels, far below the limit. SWP_NOMOVE makes the two zeros before
    // the size meaningless, so the position stays.
    SetWindowPos(hwnd, nullptr, 0, 0, 100, 500, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(hwnd, &client);
    say("client width %d", client.right);
    yat_xaml_window_destroy(window);
    return 0;
}

// Lays out a window with custom chrome and prints what WM_NCHITTEST answers at points over
// buttons, drag elements and bare content.
int hit_tests() {
    register_modules();
    open_main_window();
    YatXamlChrome custom{1, 0, 0, 1, 1, 0, 0, 0};
    void* window = yat_xaml_window_new2("custom", 400, 300, 9, 0, &custom);
    HWND hwnd = hwnd_of(window);
    muxc::Canvas content = content_of(window);
    place<muxc::Button>(content, 10, 2, 60, 20);
    place<muxc::Button>(content, 100, 2, 60, 20).IsEnabled(false);
    auto drag = place<muxc::Border>(content, 0, 100, 300, 40);
    // XAML does not hit test a Border without a background, so the brush makes the whole strip
    // answer, not just what lies on it.
    drag.Background(mux::Media::SolidColorBrush({255, 1, 2, 3}));
    // Added after the drag strip and so above it: it covers x 200 to 260 and y 105 to 125, and the
    // point 210, 110 lies in both.
    place<muxc::Button>(content, 200, 105, 60, 20);
    auto collapsed = place<muxc::Border>(content, 0, 200, 300, 40);
    collapsed.Background(mux::Media::SolidColorBrush({255, 1, 2, 3}));
    collapsed.Visibility(mux::Visibility::Collapsed);
    void* drag_handle = yat::xaml::box_element(drag);
    void* collapsed_handle = yat::xaml::box_element(collapsed);
    yat_xaml_set_drag_region(drag_handle, 1);
    // The same element is marked a second time, so the hits below also cover a repeated
    // registration.
    yat_xaml_set_drag_region(drag_handle, 1);
    yat_xaml_set_drag_region(collapsed_handle, 1);
    // Elements have no final bounds until a layout pass has run, and the hits below depend on
    // those bounds.
    content.UpdateLayout();
    auto hit = [&](const char* what, int x, int y) {
        // WM_NCHITTEST carries screen coordinates, x in the low word and y in the high word.
        // Masking keeps a negative x from spilling into the half that holds y.
        POINT at{x, y};
        ClientToScreen(hwnd, &at);
        LRESULT code = SendMessageW(hwnd, WM_NCHITTEST, 0, (at.x & 0xFFFF) | ((at.y & 0xFFFF) << 16));
        say("%s %lld", what, static_cast<long long>(code));
    };
    hit("enabled button", 20, 10);
    hit("disabled button", 110, 10);
    hit("empty caption", 180, 10);
    hit("drag element", 50, 120);
    hit("covered drag element", 210, 110);
    hit("collapsed drag element", 50, 220);
    hit("plain content", 350, 280);
    yat_xaml_destroy(drag_handle);
    yat_xaml_destroy(collapsed_handle);
    yat_xaml_window_destroy(window);
    return 0;
}

int title_inset() {
    register_modules();
    open_main_window();
    yat_xaml_set_title_inset_handler([](uint64_t context, double inset) {
        say("inset %lld %g", static_cast<long long>(context), inset);
    });
    YatXamlChrome custom{1, 0, 0, 1, 1, 0, 0, 0};
    void* window = yat_xaml_window_new2("custom", 400, 300, 9, 0, &custom);
    // The steps are 0.2 and then 0.05. An inset that is not passed on leaves no line, so the
    // output shows which changes reach the handler.
    for (double inset : {32.0, 32.2, 32.25}) yat::xaml::report_title_inset(hwnd_of(window), inset);
    yat_xaml_window_destroy(window);
    return 0;
}

// Tries both ways to close a window: the system command its menu sends, and WM_CLOSE itself.
// SendMessageW returns after the message is handled, so the visibility read next already shows the
// outcome.
int closable() {
    register_modules();
    open_main_window();
    yat_xaml_set_window_handlers(nullptr, [](uint64_t context) { say("close %lld", static_cast<long long>(context)); },
                                 nullptr);
    void* window = yat_xaml_window_new2("second", 300, 200, 5, 0, nullptr);
    HWND hwnd = hwnd_of(window);
    yat_xaml_window_set_buttons(window, 5, 0);
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    say("after SC_CLOSE visible %d", IsWindowVisible(hwnd));
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    say("after WM_CLOSE visible %d", IsWindowVisible(hwnd));
    yat_xaml_window_destroy(window);
    return 0;
}

int owned() {
    register_modules();
    open_main_window();
    YatXamlChrome resizable{0, 0, 0, 1, 1, 0, 0, 0};
    void* window = yat_xaml_window_new2("owned", 300, 200, 5, 1, &resizable);
    LONG_PTR style = GetWindowLongPtrW(hwnd_of(window), GWL_STYLE);
    say("sizing %d minimise %d maximise %d", (style & WS_THICKFRAME) != 0, (style & WS_MINIMIZEBOX) != 0,
        (style & WS_MAXIMIZEBOX) != 0);
    yat_xaml_window_destroy(window);
    return 0;
}

int content_size() {
    register_modules();
    open_main_window();
    void* window = yat_xaml_window_new2("second", 300, 200, 5, 0, nullptr);
    HWND hwnd = hwnd_of(window);
    // The outer rectangle is in screen coordinates and gives the position. A client rectangle
    // starts at 0, 0, so its right and bottom are the width and height.
    auto report = [&](const char* what) {
        RECT outer{}, client{};
        GetWindowRect(hwnd, &outer);
        GetClientRect(hwnd, &client);
        say("%s at %d %d client %d %d", what, outer.left, outer.top, client.right, client.bottom);
    };
    report("start");
    // The two calls set one half each: first the size with the position flag at 0, then the
    // position with the size flag at 0. The last report therefore shows whether 320 by 240
    // outlasts a move that passes zeros as its size.
    yat_xaml_window_set_content_size(window, 0, 0, 0, 1, 320, 240);
    report("sized");
    yat_xaml_window_set_content_size(window, 1, 50, 60, 0, 0, 0);
    report("moved");
    yat_xaml_window_destroy(window);
    return 0;
}

int element_is_dark() {
    register_modules();
    void* main = open_main_window();
    void* second = yat_xaml_window_new2("second", 300, 200, 5, 0, nullptr);
    // Just the second window gets an appearance of its own, so the answers for the two windows can
    // differ, and the application's answer is printed beside them.
    yat_xaml_window_set_appearance(second, 1);
    void* in_second = yat_xaml_window2_content(second);
    void* in_main = yat_xaml_window_root(main);
    say("second %d main %d null %d app %d", yat_xaml_element_is_dark(in_second), yat_xaml_element_is_dark(in_main),
        yat_xaml_element_is_dark(nullptr), yat_xaml_is_dark_mode());
    yat_xaml_destroy(in_second);
    yat_xaml_destroy(in_main);
    yat_xaml_window_destroy(second);
    return 0;
}

// The root Canvas holds menu bar, toolbar and covers above the content Canvas
// the framework draws into; the two entries hand out those two, in that order.
int content_and_root() {
    register_modules();
    void* main = open_main_window();
    void* root_handle = yat_xaml_window_content(main);
    void* content_handle = yat_xaml_window_root(main);
    auto root = yat::xaml::testing::element_of(root_handle).as<muxc::Canvas>();
    auto content = yat::xaml::testing::element_of(content_handle).as<muxc::Canvas>();
    // IndexOf writes the position here and returns whether the element was found. Just the
    // returned value is printed, so both searches can share the variable.
    std::uint32_t index = 0;
    say("content in root %d root in content %d", root.Children().IndexOf(content, index),
        content.Children().IndexOf(root, index));
    yat_xaml_destroy(content_handle);
    yat_xaml_destroy(root_handle);
    return 0;
}

int icon_font() {
    say("%s", yat::xaml::icon_font_face());
    return 0;
}

}  // namespace

// The keys are the names `run_scenario` passes to the child as its argument, so renaming one means
// changing the test cases that ask for it.
void add_window_scenarios() {
    auto& s = scenarios();
    s["full-screen"] = full_screen;
    s["limits"] = limits;
    s["scale-change-states"] = scale_change_states;
    s["hit-tests"] = hit_tests;
    s["title-inset"] = title_inset;
    s["closable"] = closable;
    s["owned"] = owned;
    s["content-size"] = content_size;
    s["element-is-dark"] = element_is_dark;
    s["content-and-root"] = content_and_root;
    s["icon-font"] = icon_font;
}

}  // namespace shim_child
