// Scenarios of start-up, the main window, the loop and the theme.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "host/message_loop.hpp"
#include "shim_child.hpp"
#include "yat/base/log.hpp"
#include "yat/base/run_status.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/xaml/testing.hpp"

namespace shim_child {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace win32 = yat::platform::win32;

// The payload is a C string that is read only when the loop gets to it, so it must outlive the
// post. The callers pass string literals, which also makes their const_cast harmless as nothing
// writes through the pointer.
void say_text(void* text) { say("ran %s", static_cast<const char*>(text)); }
void say_dropped(void* text) { say("dropped %s", static_cast<const char*>(text)); }

// Three calls are posted before any window exists and one after, so the printed order also covers
// work that was waiting while the main window was made.
int post_order() {
    register_modules();
    for (const char* text : {"1", "2", "3"}) yat_xaml_post(&say_text, const_cast<char*>(text), &say_dropped);
    open_main_window();
    yat_xaml_post(&say_text, const_cast<char*>("after"), &say_dropped);
    say("run returned %d", run_until_idle());
    return 0;
}

// Four threads post 250 calls each, and the calls record themselves on the thread that runs the
// loop. That is why `seen` needs no lock, and it is static because the posted lambda captures
// nothing.
int poster_threads() {
    register_modules();
    open_main_window();
    constexpr int threads = 4, each = 250;
    static std::vector<std::pair<int, int>> seen;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([t] {
            for (int i = 0; i < each; ++i)
                yat_xaml_post([](void* data) {
                    // Thread and index travel in the pointer itself, so nothing is allocated:
                    // thread 3 with index 249 is 0x300F9, which unpacks to 3 and 0xF9. The index
                    // has to stay below 65536 or it would run into the thread number.
                    auto packed = reinterpret_cast<std::uintptr_t>(data);
                    seen.emplace_back(static_cast<int>(packed >> 16), static_cast<int>(packed & 0xFFFF));
                }, reinterpret_cast<void*>(static_cast<std::uintptr_t>(t) << 16 | static_cast<std::uintptr_t>(i)),
                              nullptr);
        });
    // Joining first means that all posts have been made before the loop runs, so the run cannot go
    // idle between two of them.
    for (auto& poster : posters) poster.join();
    run_until_idle();
    std::vector<int> next(threads, 0);
    bool in_order = true;
    // Order is promised per thread only, so each thread has its own counter and any interleaving
    // between threads passes.
    for (auto [t, i] : seen) in_order &= i == next[t]++;
    // The count is needed beside the order check: if a thread's last call were lost, its indexes 0
    // to 248 would still be in order, and only a total below 1000 would tell.
    say("calls %zu in order %d", seen.size(), in_order ? 1 : 0);
    return 0;
}

// A is posted first but is due last, and it is the one that quits, so B and C have to run ahead of
// it to appear as run.
int delayed() {
    register_modules();
    open_main_window();
    // Read before the post, so the time measured in A includes the whole delay and a value under
    // 30 can only mean that it ran early.
    static ULONGLONG posted = GetTickCount64();
    yat_xaml_post_delayed(30, [](void*) {
        say("ran A%s", GetTickCount64() - posted >= 30 ? "" : " early");
        yat_xaml_quit();
    }, nullptr, nullptr);
    yat_xaml_post_delayed(0, &say_text, const_cast<char*>("B"), &say_dropped);
    yat_xaml_post(&say_text, const_cast<char*>("C"), &say_dropped);
    say("run returned %d", yat_xaml_run(nullptr));
    return 0;
}

// Goes through the ways a posted call can end up not running: no function, a timer that is not
// due, a place behind the quit, and a post after the main window is gone. The text in each payload
// names its case in the output.
int drops() {
    register_modules();
    yat_xaml_post(nullptr, const_cast<char*>("without a function"), &say_dropped);
    open_main_window();
    yat_xaml_post_delayed(60000, &say_text, const_cast<char*>("timed"), &say_dropped);
    // Quit is asked for before the loop starts, so the run meets it at once instead of waiting a
    // minute for the timer.
    yat_xaml_quit();
    yat_xaml_post(&say_text, const_cast<char*>("behind quit"), &say_dropped);
    say("run returned %d", yat_xaml_run(nullptr));
    yat_xaml_destroy_main_window();
    yat_xaml_post(&say_text, const_cast<char*>("after destroy"), &say_dropped);
    yat_xaml_post_delayed(5, &say_text, const_cast<char*>("delayed after destroy"), &say_dropped);
    return 0;
}

int accelerator() {
    register_modules();
    void* window = open_main_window();
    // Entered into the table directly, without a menu. The 3 stands for Ctrl+Shift, the modifiers
    // held at the first N below.
    yat::xaml::accelerators().push_back({'N', 3, [] { say("accelerator"); }});
    muxc::Button button;
    void* content_handle = yat_xaml_window_root(window);
    auto content = yat::xaml::testing::element_of(content_handle).as<muxc::Canvas>();
    yat_xaml_destroy(content_handle);
    content.Children().Append(button);
    content.UpdateLayout();
    button.Focus(mux::FocusState::Programmatic);
    // Tells which key presses get past the loop to the focused element.
    button.KeyDown([](const ::xaml::IInspectable&, const mux::Input::KeyRoutedEventArgs& args) {
        if (args.Key() == ::xaml::Windows::System::VirtualKey{'N'}) say("xaml saw N");
    });
    HWND hwnd = yat::xaml::testing::window_of(window);
    SetForegroundWindow(hwnd);
    // N is pressed twice: once with Ctrl and Shift down, matching the entry, then with Shift
    // released, matching nothing. A key the loop has taken does not reach the button, so "xaml saw
    // N" belongs to the second press alone.
    for (auto [key, down] : std::initializer_list<std::pair<WORD, bool>>{
             {VK_CONTROL, true}, {VK_SHIFT, true}, {'N', true}, {'N', false}, {VK_SHIFT, false},
             {'N', true}, {'N', false}, {VK_CONTROL, false}})
        win32::inject(win32::KeyStroke{key, down});
    run_until_idle();
    return 0;
}

int bootstrap_failure() {
    register_modules();
    // The present values are copied and one field is changed, since set_system_values takes the
    // whole set.
    win32::SystemValues values = win32::system_values();
    values.bootstrap_result = static_cast<HRESULT>(0x80004005);
    win32::set_system_values(values);
    void* first = yat_xaml_window_new("Tavrin", 400, 300, 0, 0, nullptr);
    // A second try after the failure shows whether the first left something behind that changes
    // the answer.
    void* second = yat_xaml_window_new("Tavrin", 400, 300, 0, 0, nullptr);
    say("windows %d %d", first != nullptr, second != nullptr);
    return 0;
}

int bootstrap_missing() {
    // No modules registered: the bootstrap library is not there.
    say("window %d", yat_xaml_window_new("Tavrin", 400, 300, 0, 0, nullptr) != nullptr);
    return 0;
}

void say_background(void* window) {
    void* handle = yat_xaml_window_content(window);
    auto root = yat::xaml::testing::element_of(handle).as<muxc::Canvas>();
    // Null both when there is no background and when the brush is of another kind; either way
    // "none" is printed.
    auto brush = root.Background().try_as<mux::Media::SolidColorBrush>();
    if (!brush) {
        say("background none");
    } else {
        auto c = brush.Color();
        // Alpha comes first: opaque black prints as FF000000.
        say("background %02X%02X%02X%02X", c.A, c.R, c.G, c.B);
    }
    // Numbers of ElementTheme: 0 is the default, 1 light, 2 dark.
    say("root theme %d", static_cast<int>(root.RequestedTheme()));
    yat_xaml_destroy(handle);
}

int theme() {
    register_modules();
    void* window = open_main_window();
    say("dark %d", yat_xaml_is_dark_mode());
    say_background(window);
    return 0;
}

int appearance() {
    register_modules();
    void* window = open_main_window();
    // 5 is not one of the other choices. It follows 2 so that the output shows what an unknown
    // number does to a choice already in force.
    for (int32_t choice : {2, 5, 0, 1}) {
        yat_xaml_set_appearance(choice);
        say("choice %d dark %d", choice, yat_xaml_is_dark_mode());
        say_background(window);
    }
    return 0;
}

// Popups a person deals with count as open; the feedback toast does not.
int popups() {
    register_modules();
    void* root = yat_xaml_window_root(open_main_window());
    void* content = yat_xaml_container_new();
    say("none %d", yat_xaml_any_popup_open());
    yat_xaml_toast(root, "Saved");
    say("toast %d", yat_xaml_any_popup_open());
    say("shown %d", yat_xaml_popover(root, content, 120, 80, 1, nullptr));
    say("popover %d", yat_xaml_any_popup_open());
    // The popover is closed while the handle to its content is still held; the handles are
    // released only after the last query.
    yat_xaml_close_popover(content);
    say("closed %d", yat_xaml_any_popup_open());
    yat_xaml_destroy(content);
    yat_xaml_destroy(root);
    return 0;
}

int frame_sizes() {
    register_modules();
    HWND window = yat::xaml::testing::window_of(open_main_window());
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // GetWindowRect gives screen coordinates, so the size is a difference, while a client
    // rectangle starts at 0,0 and its right and bottom are the size already.
    say("outer %d %d client %d %d", outer.right - outer.left, outer.bottom - outer.top, client.right, client.bottom);
    return 0;
}

int close_request() {
    register_modules();
    HWND window = yat::xaml::testing::window_of(open_main_window());
    SendMessageW(window, WM_CLOSE, 0, 0);
    // No quit handler is set yet. The second WM_CLOSE can reach the handler only if the window
    // outlived the first, which is what this line prints.
    say("open after close %d", IsWindow(window));
    yat_xaml_set_quit_handler([] { say("quit handler"); });
    SendMessageW(window, WM_CLOSE, 0, 0);
    say("open after close %d", IsWindow(window));
    return 0;
}

int minimum_size() {
    register_modules();
    void* handle = yat_xaml_window_new("Tavrin", 400, 300, 500, 400, nullptr);
    // Zeroed, so a minimum that the window procedure did not fill in cannot pass for a real one.
    MINMAXINFO info{};
    SendMessageW(yat::xaml::testing::window_of(handle), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    say("min track %d %d", info.ptMinTrackSize.x, info.ptMinTrackSize.y);
    return 0;
}

int backing_scale() {
    register_modules();
    HWND window = yat::xaml::testing::window_of(open_main_window());
    yat_xaml_set_backing_scale_handler(
        [](uint64_t context, double scale) { say("scale %lld %g", static_cast<long long>(context), scale); });
    RECT suggested{0, 0, 600, 450};
    // The message is WM_DPICHANGED. Its first parameter carries the new DPI twice, in the low and
    // the high word, and 144 against the usual 96 is a scale of 1.5. The rectangle is the size
    // suggested for that scale.
    SendMessageW(window, 0x02E0, 144 | (144 << 16), reinterpret_cast<LPARAM>(&suggested));
    return 0;
}

// "default" leaves the system as it is, "hidden" takes the version function away, and anything
// else must be a number, as std::stoul throws on other text. 22621 is the bound itself, so it
// tells "at least" from "more than".
int os_build(const char* mode) {
    register_modules();
    if (std::string_view(mode) == "hidden") {
        yat::platform::testing::hide_export("ntdll.dll", "RtlGetVersion");
    } else if (std::string_view(mode) != "default") {
        win32::SystemValues values = win32::system_values();
        values.build = static_cast<DWORD>(std::stoul(mode));
        win32::set_system_values(values);
    }
    say("at least 22621 %d", yat_xaml_os_build_at_least_22621());
    return 0;
}

int resize() {
    register_modules();
    void* window = open_main_window();
    yat_xaml_window_on_resize(nullptr, [](uint32_t width, uint32_t height) { say("resized %u %u", width, height); });
    // The size given is that of the whole window with its frame, so the content size printed below
    // is smaller. SWP_NOMOVE makes the two zeros before it count for nothing.
    SetWindowPos(yat::xaml::testing::window_of(window), nullptr, 0, 0, 516, 439, SWP_NOMOVE | SWP_NOZORDER);
    run_until_idle();
    void* root = yat_xaml_window_content(window);
    yat::xaml::testing::element_of(root).UpdateLayout();  // layout runs on the island's frames otherwise
    yat_xaml_destroy(root);
    // Start values that no real size can have: a -1 in the output means that the call did not
    // write the result.
    double width = -1, height = -1;
    yat_xaml_window_content_size(nullptr, &width, &height);
    say("content %g %g", width, height);
    // A null width pointer asks for the height alone; getting past the call is the whole check.
    yat_xaml_window_content_size(window, nullptr, &height);
    return 0;
}

// One change leads to the next: the new text scale calls the second callback, that one turns
// animations off, and the reduce-motion callback then quits. A link that does not fire leaves the
// loop without its quit.
int settings_watch() {
    register_modules();
    open_main_window();
    yat_xaml_watch_text_scale([] { say("first text scale callback"); });
    // Watching again subscribes once more to nothing: the second callback replaces the first.
    yat_xaml_watch_text_scale([] {
        say("text scale %g", yat_xaml_text_scale());
        // Read afresh inside the callback, so the text scale of 1.25 is kept when the whole set is
        // written back.
        win32::SystemValues values = win32::system_values();
        values.animations = false;
        win32::set_system_values(values);
    });
    yat_xaml_watch_reduce_motion([] {
        say("reduce motion %d", yat_xaml_reduce_motion());
        yat_xaml_quit();
    });
    win32::SystemValues values = win32::system_values();
    values.text_scale = 1.25;
    win32::set_system_values(values);
    say("run returned %d", yat_xaml_run(nullptr));
    return 0;
}

int theme_change() {
    register_modules();
    HWND window = yat::xaml::testing::window_of(open_main_window());
    yat_xaml_set_appearance_handler([] { say("appearance handler dark %d", yat_xaml_is_dark_mode()); });
    SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(u"Policy"));
    // A divider in the output. SendMessageW returns only after the window has handled the message,
    // so an appearance line above this one would come from the policy change and one below from
    // the dark theme.
    say("after a policy change");
    win32::SystemValues values = win32::system_values();
    values.dark_theme = true;
    win32::set_system_values(values);
    say("run returned %d", run_until_idle());
    return 0;
}

int xaml_unhandled() {
    yat::init_logging();
    // Printed only if the process leaves through exit, so its presence or absence in the output
    // shows which way an unhandled failure ended it.
    std::atexit([] { say("exit handler"); });
    register_modules();
    open_main_window();
    ::xaml::Microsoft::UI::Dispatching::DispatcherQueue::GetForCurrentThread().TryEnqueue(
        [] { throw ::xaml::hresult_error(static_cast<HRESULT>(0x80004005), u"boom \u00E9"); });
    // Still waiting when the exception is thrown, so the output also shows what becomes of pending
    // work.
    yat_xaml_post_delayed(60000, &say_text, const_cast<char*>("never"), &say_dropped);
    say("run returned %d", yat_xaml_run(nullptr));
    return 0;
}

// A window whose procedure throws `Failure` at the message this posts to it.
template <class Failure>
void post_failure() {
    // Below WM_APP: an entry's pump takes it before the paint whose frame loads the content.
    constexpr UINT throw_now = WM_USER + 7;
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        if (message == throw_now) {
            // Chosen at compile time because std::bad_alloc has no constructor that takes a text,
            // so the other branch would not compile for it.
            if constexpr (std::is_same_v<Failure, std::bad_alloc>) throw std::bad_alloc();
            else throw Failure("the edit could not be laid out");
        }
        return DefWindowProcW(window, message, wparam, lparam);
    };
    // The class name is the same for every `Failure`, so a process can use only one of them: a
    // second registration under this name would fail and its window would get the first procedure.
    kind.lpszClassName = u"yat_shim_child_throwing";
    RegisterClassExW(&kind);
    HWND thrower = CreateWindowExW(0, u"yat_shim_child_throwing", u"thrower", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                   nullptr, nullptr, nullptr, nullptr);
    // Posted and not sent, so the exception leaves the procedure later, under whichever loop
    // dispatches the message, and not inside this function.
    PostMessageW(thrower, throw_now, 0, 0);
}

// The loop meets the failure first, while it also holds work posted behind it
// and an exit handler is registered.
template <class Failure>
int throwing_window_procedure() {
    yat::init_logging();
    std::atexit([] { say("exit handler"); });
    register_modules();
    open_main_window();
    // Before the ordinary post, so that the failure is ahead of it in the queue.
    post_failure<Failure>();
    yat_xaml_post(&say_text, const_cast<char*>("behind the failure"), &say_dropped);
    say("run returned %d", run_until_idle());
    return 0;
}

// An entry point that pumps messages while it works meets the failure first:
// making the main window or a secondary one waits for its content to load, a
// snapshot for presented frames.
int throwing_in_an_entry(const std::string& entry) {
    yat::init_logging();
    std::atexit([] { say("exit handler"); });
    register_modules();
    if (entry == "main-window") {
        // Posted ahead of the main window, whose making is the pump under test here. The other
        // entries need that window made first, or it would meet the failure in their place.
        post_failure<std::runtime_error>();
        open_main_window();
        say("main window made");
    } else {
        void* window = open_main_window();
        post_failure<std::runtime_error>();
        if (entry == "secondary-window")
            say("secondary window %d", yat_xaml_window_new2("second", 300, 200, 7, 0, nullptr) != nullptr ? 1 : 0);
        if (entry == "snapshot")  // into a folder that does not exist: no file is left behind either way
            say("snapshot %d", yat_xaml_snapshot_window(window, "/tmp/yat-shim-child-no-such-folder/a/a.png"));
    }
    say("run returned %d", run_until_idle());
    return 0;
}

// The main window shown on the display DISPLAY names, until that display ends.
// With `answers` the application closes when asked, as the planner does, and
// its run ends through its own path; without, its UI thread no longer answers.
// It tells on standard error, which a child left running keeps.
int until_the_display_ends(bool answers) {
    yat::init_logging();
    std::atexit([] { std::fputs("exit handler\n", stderr); });
    register_modules();
    void* window = open_main_window();
    if (answers) {
        yat_xaml_set_quit_handler([] { yat_xaml_quit(); });
    } else {
        // The call never returns to the loop, which keeps the UI thread from handling anything
        // more. pause comes back after each handled signal, hence the loop around it.
        yat_xaml_post([](void*) { for (;;) ::pause(); }, nullptr, nullptr);
    }
    yat_xaml_window_show(window);
    std::fprintf(stderr, "run returned %d\n", yat_xaml_run(window));
    // A run that failed has to show in the exit code, since the process ends here through a normal
    // return.
    return yat::run_failed() ? EXIT_FAILURE : 0;
}

}  // namespace

void add_host_scenarios() {
    auto& s = scenarios();
    s["post-order"] = post_order;
    s["poster-threads"] = poster_threads;
    s["delayed"] = delayed;
    s["drops"] = drops;
    s["accelerator"] = accelerator;
    s["bootstrap-failure"] = bootstrap_failure;
    s["bootstrap-missing"] = bootstrap_missing;
    s["theme"] = theme;
    s["appearance"] = appearance;
    s["frame-sizes"] = frame_sizes;
    s["popups"] = popups;
    s["close"] = close_request;
    s["minimum-size"] = minimum_size;
    s["backing-scale"] = backing_scale;
    s["settings-watch"] = settings_watch;
    s["resize"] = resize;
    s["theme-change"] = theme_change;
    s["xaml-unhandled"] = xaml_unhandled;
    // Wrapped because an entry takes no arguments; the two names differ only in whether the
    // application answers.
    s["until-the-display-ends"] = [] { return until_the_display_ends(true); };
    s["until-the-display-ends-unanswering"] = [] { return until_the_display_ends(false); };
    s["throwing-window-procedure-bad-alloc"] = throwing_window_procedure<std::bad_alloc>;
    s["throwing-window-procedure-runtime-error"] = throwing_window_procedure<std::runtime_error>;
    // The lambda copies the pointer and not the text, which holds because the names are literals
    // and live as long as the program.
    for (const char* entry : {"main-window", "secondary-window", "snapshot"})
        s[std::string("throwing-in-") + entry] = [entry] { return throwing_in_an_entry(entry); };
    for (const char* mode : {"default", "hidden", "22000", "22621"})
        s[std::string("os-build-") + mode] = [mode] { return os_build(mode); };
}

}  // namespace shim_child
