// Scenarios of application and window menus: shortcuts pressed as keys
// through the real message loop, standard roles closing windows, and the point
// a right-click reports under a menu bar.
#include <cmath>
#include <string>

#include "host/message_loop.hpp"
#include "shim_child.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "window/window_records.hpp"
#include "yat/xaml/testing.hpp"

namespace shim_child {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace win32 = yat::platform::win32;

// Like the planner's: File and Edit, Ctrl+N, Ctrl+Shift+N, Ctrl+F, standard commands,
// and punctuation shortcuts that only the loop can match.
const char app_menu_text[] =
    "S\t0\t-1\t0\t0\t1\tFile\n"
    "A\t11\t-1\t78\t1\t1\tNew task\t\t-1\n"
    "A\t12\t-1\t78\t3\t1\tNew note\t\t-1\n"
    "A\t13\t-1\t188\t1\t1\tReload menu\t\t-1\n"
    "A\t14\t-1\t186\t1\t0\tDisabled\t\t-1\n"
    "R\t0\t8\t81\t1\t1\tExit\t\t-1\n"
    "E\t0\t-1\t0\t0\t1\t\n"
    "S\t0\t-1\t0\t0\t1\tEdit\n"
    "A\t15\t-1\t70\t1\t1\tFind\t\t-1\n"
    "A\t16\t-1\t190\t5\t1\tPeriod\t\t-1\n"
    "R\t0\t0\t88\t1\t1\tCut\t\t-1\n"
    "E\t0\t-1\t0\t0\t1\t\n";

// Kept at namespace scope because the handlers below are lambdas without captures: the command
// handler in app_menu can reach the window only through a variable of static storage.
void* main_window = nullptr;

// Modifiers go down first and come up last, so the key arrives while all of them are held.
// Releasing them here matters to the next chord: a Shift left down after Ctrl+Shift+N would turn
// the following Ctrl+F into Ctrl+Shift+F. The function only injects; callers pump with
// run_until_idle to have the keys handled.
void press_chord(HWND window, std::initializer_list<WORD> modifiers, WORD key) {
    // Keyboard input goes to the foreground window, so this is repeated for each chord in case
    // something else took the foreground meanwhile.
    SetForegroundWindow(window);
    for (WORD m : modifiers) win32::inject(win32::KeyStroke{m, true});
    win32::inject(win32::KeyStroke{key, true});
    win32::inject(win32::KeyStroke{key, false});
    for (WORD m : modifiers) win32::inject(win32::KeyStroke{m, false});
}

// Puts a focused button into the window's content so that injected keys have an element to land
// on. The order counts: an element takes focus only once it is in the tree and laid out.
muxc::Button focus_target(void* window) {
    void* handle = yat_xaml_window2_content(window);
    auto content = yat::xaml::testing::element_of(handle).as<muxc::Canvas>();
    // The handle is needed only to reach the element; `content` holds its own reference and stays
    // usable afterwards.
    yat_xaml_destroy(handle);
    muxc::Button button;
    content.Children().Append(button);
    content.UpdateLayout();
    button.Focus(mux::FocusState::Programmatic);
    return button;
}

// Joins the access keys of the top-level menus in bar order, without separators. A window without
// a menu bar gives an empty string, which is what the scenarios print after clearing a menu.
std::string access_keys(void* window) {
    void* handle = yat_xaml_window_content(window);
    auto root = yat::xaml::testing::element_of(handle).as<muxc::Canvas>();
    yat_xaml_destroy(handle);
    auto bar = root.FindName(u"yat_menubar").try_as<muxc::MenuBar>();
    std::string keys;
    // `bar` is tested before its items are read, since try_as leaves it null when no element of
    // that name is found.
    for (std::uint32_t i = 0; bar && i < bar.Items().Size(); ++i)
        keys += ::xaml::to_string(bar.Items().GetAt(i).AccessKey().str());
    return keys;
}

// Runs the application menu through setting, a reload from its own shortcut, and clearing. The
// size of the accelerator table is printed at each stage, so entries left over from an earlier
// menu show up as a larger count.
int app_menu() {
    register_modules();
    main_window = open_main_window();
    yat_xaml_set_quit_handler([] { say("quit asked"); });
    yat_xaml_set_command_handler([](uint64_t action) {
        say("command %llu", static_cast<unsigned long long>(action));
        // The shortcut's own action brings a new application menu.
        if (action == 13) yat_xaml_set_app_menu(main_window, app_menu_text);
    });
    yat_xaml_set_app_menu(main_window, app_menu_text);
    // The same menu a second time: if the first one's entries stayed, the count printed next would
    // include them twice.
    yat_xaml_set_app_menu(main_window, app_menu_text);
    say("access keys %s table %zu", access_keys(main_window).c_str(), yat::xaml::accelerators().size());
    muxc::Button button = focus_target(main_window);
    HWND hwnd = yat::xaml::testing::window_of(main_window);
    // 0xBC is 188, the key of the "Reload menu" row, so this chord asks for action 13, whose
    // handler sets the menu again.
    press_chord(hwnd, {VK_CONTROL}, 0xBC);
    // Pumped on its own so that the reload is over before the count is printed and before the next
    // chords are matched against the new table.
    run_until_idle();
    say("table %zu", yat::xaml::accelerators().size());
    // The N key serves two rows that differ only in modifiers: 1 is Ctrl with action 11, 3 is
    // Ctrl+Shift with action 12. Telling them apart takes an exact match of the modifiers.
    press_chord(hwnd, {VK_CONTROL, VK_SHIFT}, 'N');
    press_chord(hwnd, {VK_CONTROL}, 'F');
    press_chord(hwnd, {VK_CONTROL}, 0xBA);         // disabled: never registered
    press_chord(hwnd, {VK_CONTROL, VK_SHIFT}, 0xBE);  // exactly Ctrl+Alt is asked for
    press_chord(hwnd, {VK_CONTROL, VK_MENU}, 0xBE);
    // Q is 81, the key of the Exit row. That is an R row with 0 in the place where A rows carry
    // their action, so the quit handler is set beside the command handler to tell the two outcomes
    // apart.
    press_chord(hwnd, {VK_CONTROL}, 'Q');
    run_until_idle();
    yat_xaml_set_app_menu(main_window, "");
    say("after empty: access keys '%s' table %zu", access_keys(main_window).c_str(), yat::xaml::accelerators().size());
    // The chord that reloaded the menu earlier; a "command 13" line at this point would mean that
    // an entry outlived the emptied menu.
    press_chord(hwnd, {VK_CONTROL}, 0xBC);
    run_until_idle();
    return 0;
}

// Gives a secondary window a menu of its own. Quit, command and close each print a different word,
// so the output tells closing this window from quitting the application.
int window_menu() {
    register_modules();
    main_window = open_main_window();
    yat_xaml_set_quit_handler([] { say("quit asked"); });
    yat_xaml_set_command_handler([](uint64_t action) { say("command %llu", static_cast<unsigned long long>(action)); });
    yat_xaml_set_window_handlers(nullptr, [](uint64_t context) { say("close %llu", static_cast<unsigned long long>(context)); },
                                 nullptr);
    void* second = yat_xaml_window_new2("second", 300, 200, 7, 0, nullptr);
    yat_xaml_window_set_menu(second,
                             "S\t0\t-1\t0\t0\t1\tWindow\n"
                             "A\t21\t-1\t188\t1\t1\tComma\t\t-1\n"
                             "R\t0\t11\t87\t1\t1\tClose\t\t-1\n"
                             "E\t0\t-1\t0\t0\t1\t\n");
    say("access keys %s table %zu", access_keys(second).c_str(), yat::xaml::accelerators().size());
    muxc::Button button = focus_target(second);
    HWND hwnd = yat::xaml::testing::window_of(second);
    press_chord(hwnd, {VK_CONTROL}, 0xBC);  // shown, but only the application menu's reach the loop
    // W is 87, the key of the Close row. The close handler only prints, which leaves the window in
    // place for the calls below and for the explicit destroy at the end.
    press_chord(hwnd, {VK_CONTROL}, 'W');
    run_until_idle();
    // A null menu here, where app_menu clears with an empty string.
    yat_xaml_window_set_menu(second, nullptr);
    say("after empty: access keys '%s'", access_keys(second).c_str());
    yat_xaml_window_destroy(second);
    return 0;
}

// A right-click on an element of the content under the application menu: the
// window point it reports is where the pointer was in the root canvas, the
// layer covers are laid on, however far the bar pushed the content down.
int context_point() {
    register_modules();
    main_window = open_main_window();
    yat_xaml_set_app_menu(main_window, app_menu_text);
    void* content_handle = yat_xaml_window2_content(main_window);
    auto content = yat::xaml::testing::element_of(content_handle).as<muxc::Canvas>();
    yat_xaml_destroy(content_handle);
    void* panel = yat_xaml_container_new();
    auto canvas = yat::xaml::testing::element_of(panel).as<muxc::Canvas>();
    canvas.Width(100);
    canvas.Height(60);
    muxc::Canvas::SetLeft(canvas, 40);
    muxc::Canvas::SetTop(canvas, 30);
    content.Children().Append(canvas);
    // Static so that the lambda without captures can read it. It is filled in after the handler is
    // set but before the click is injected, so the handler compares against the real point.
    static POINT pressed{};  // in the root canvas
    // Subtracting the pressed point makes the expected offset 0,0 whatever the height of the bar.
    // With a bar 40 high, for example, the point 20,10 in the panel at 40,30 lies at 60,80 in the
    // root canvas.
    yat_xaml_on_context_request(panel, 9, [](uint64_t context, double x, double y, double wx, double wy) {
        say("context %llu at %g,%g window offset %ld,%ld", static_cast<unsigned long long>(context), x, y,
            std::lround(wx) - pressed.x, std::lround(wy) - pressed.y);
    });
    yat::xaml::MainWindow* record = yat::xaml::main_window_record();
    // The transform below reads positions from the last layout pass, so the new bar and panel have
    // to be laid out first.
    record->root.UpdateLayout();
    say("content below the bar %s", muxc::Canvas::GetTop(content) > 0 ? "yes" : "no");
    const auto at = canvas.TransformToVisual(record->root).TransformPoint({20, 10});
    pressed = {static_cast<LONG>(std::lround(at.X)), static_cast<LONG>(std::lround(at.Y))};
    // A copy, because ClientToScreen overwrites its argument and `pressed` must stay in root
    // canvas coordinates for the handler.
    POINT screen = pressed;
    ClientToScreen(record->island_window, &screen);
    win32::inject(win32::PointerMove{screen});
    win32::inject(win32::PointerPress{screen, true, win32::MouseButton::right});
    win32::inject(win32::PointerPress{screen, false, win32::MouseButton::right});
    run_until_idle();
    yat_xaml_destroy(panel);
    return 0;
}

// The Edit menu's standard commands chosen with the mouse, handed back to the
// focused text box as the backend hands them: the focus stays in the box, and
// each acts on it.
int edit_roles() {
    register_modules();
    main_window = open_main_window();
    // Action numbers are the edit command plus 100: Paste arrives as 102 and is handed on as 2.
    // The rows stand in the same order, so an index given to `choose` is also the command number.
    yat_xaml_set_command_handler([](uint64_t action) { yat_xaml_edit_focused_text(static_cast<int32_t>(action) - 100); });
    yat_xaml_set_app_menu(main_window,
                          "S\t0\t-1\t0\t0\t1\tEdit\n"
                          "A\t100\t-1\t88\t1\t1\tCut\t\t-1\n"
                          "A\t101\t-1\t67\t1\t1\tCopy\t\t-1\n"
                          "A\t102\t-1\t86\t1\t1\tPaste\t\t-1\n"
                          "A\t103\t-1\t65\t1\t1\tSelect All\t\t-1\n"
                          "A\t104\t-1\t90\t1\t1\tUndo\t\t-1\n"
                          "E\t0\t-1\t0\t0\t1\t\n");
    void* content_handle = yat_xaml_window2_content(main_window);
    auto content = yat::xaml::testing::element_of(content_handle).as<muxc::Canvas>();
    yat_xaml_destroy(content_handle);
    muxc::TextBox box;
    box.Width(300);
    box.Text(u"Call the dentist");
    muxc::Canvas::SetTop(box, 60);
    content.Children().Append(box);
    yat::xaml::MainWindow* record = yat::xaml::main_window_record();
    record->root.UpdateLayout();
    box.Focus(mux::FocusState::Programmatic);
    box.Select(5, 3);
    // Clicks the middle of an element with the mouse. Layout is brought up to date first because a
    // menu that has just opened moves and sizes its items, and the pump at the end lets that
    // opening happen before the next click is aimed.
    auto click = [&](const mux::UIElement& element) {
        record->root.UpdateLayout();
        auto size = element.as<mux::FrameworkElement>();
        const auto at = element.TransformToVisual(record->root)
                            .TransformPoint({static_cast<float>(size.ActualWidth() / 2), static_cast<float>(size.ActualHeight() / 2)});
        POINT screen{static_cast<LONG>(std::lround(at.X)), static_cast<LONG>(std::lround(at.Y))};
        ClientToScreen(record->island_window, &screen);
        win32::inject(win32::PointerMove{screen});
        win32::inject(win32::PointerPress{screen, true});
        win32::inject(win32::PointerPress{screen, false});
        run_until_idle();
    };
    auto bar = record->root.FindName(u"yat_menubar").as<muxc::MenuBar>();
    auto choose = [&](std::uint32_t index) {
        muxc::MenuBarItem edit = bar.Items().GetAt(0);
        // The title has to be clicked before the item: the item gets a place on screen only once
        // its menu is open.
        click(edit);
        click(edit.Items().GetAt(index).as<mux::UIElement>());
        say("%s, focus in the box %s", ::xaml::to_string(box.Text().str()).c_str(),
            box.FocusState() != mux::FocusState::Unfocused ? "yes" : "no");
    };
    choose(1);  // Copy "the"
    choose(3);  // Select All
    // "Call the dentist" has 16 characters, so a full selection reads 0,16.
    say("selected %d,%d", box.SelectionStart(), box.SelectionLength());
    choose(2);  // Paste over everything
    choose(4);  // Undo the paste
    box.Select(0, 5);
    choose(0);  // Cut "Call "
    // With "Call " cut, "the dentist" is left and its length, 11, puts the caret at the end. The
    // paste that follows then gives "the dentistCall ".
    box.Select(static_cast<std::int32_t>(box.Text().size()), 0);
    choose(2);
    return 0;
}

}  // namespace

// Fills the shared table of scenarios by name. Assigning to a name already taken replaces its
// entry, so names have to differ across all the functions that add to it.
void add_menu_scenarios() {
    auto& s = scenarios();
    s["app-menu"] = app_menu;
    s["window-menu"] = window_menu;
    s["context-point"] = context_point;
    s["edit-roles"] = edit_roles;
}

}  // namespace shim_child
