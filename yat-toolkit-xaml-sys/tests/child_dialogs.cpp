// Scenarios of dialogs, prompts and pickers over the main window: each answer
// the present handler gets is one line "answer <token> <kind> <index> <text>",
// the text's U+001F shown as "|".
#include <string>
#include <thread>

#include "host/handles.hpp"
#include "shim_child.hpp"
#include "window/window_records.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/dialogs.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace shim_child {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace win32 = yat::platform::win32;
namespace driver = yat::platform::xaml::testing;
using Which = muxc::ContentDialogButton;

// A null text prints as '(null)' and an empty one as '', so the two stay distinct in the output.
// The replacement works on a copy, so the caller's text is left alone: "a", U+001F, "b" prints as
// 'a|b'.
void print_answer(uint64_t token, int32_t kind, uint64_t index, const char* text) {
    std::string shown = text ? text : "(null)";
    for (char& c : shown)
        if (c == '\x1f') c = '|';
    say("answer %llu %d %llu '%s'", static_cast<unsigned long long>(token), kind,
        static_cast<unsigned long long>(index), shown.c_str());
}

// The dialog open over the main window's island, or null.
muxc::ContentDialog open_dialog() {
    // The main window must be open, as its record is used unchecked. The search relies on the
    // dialog's place in its popup: a Grid, whose first child is a Border, around a StackPanel
    // whose second child is the dialog. A popup of another shape is passed over.
    auto* main = yat::xaml::main_window_record();
    for (const auto& popup : mux::Media::VisualTreeHelper::GetOpenPopupsForXamlRoot(main->root.XamlRoot())) {
        auto smoke = popup.Child().try_as<muxc::Grid>();
        if (!smoke || smoke.Children().Size() == 0) continue;
        auto box = smoke.Children().GetAt(0).try_as<muxc::Border>();
        auto column = box ? box.Child().try_as<muxc::StackPanel>() : muxc::StackPanel{nullptr};
        if (column && column.Children().Size() > 1)
            if (auto dialog = column.Children().GetAt(1).try_as<muxc::ContentDialog>()) return dialog;
    }
    return nullptr;
}

// A left click at the centre of one of the open dialog's buttons, as the user's.
void click(Which which) {
    // With no dialog open this prints a line and injects nothing, so a dialog that failed to
    // appear shows up in the scenario's output.
    muxc::ContentDialog dialog = open_dialog();
    if (!dialog) return say("no dialog to click");
    // Layout is brought up to date first, since the click point is computed from where the button
    // lies now.
    dialog.UpdateLayout();
    auto point = driver::centre_of(dialog.ButtonPart(which));
    POINT at{static_cast<LONG>(point.X), static_cast<LONG>(point.Y)};
    // The centre is relative to the island window's client area, while the pointer is injected at
    // a screen position.
    ClientToScreen(yat::xaml::main_window_record()->island_window, &at);
    win32::inject(win32::PointerMove{at});
    win32::inject(win32::PointerPress{at, true});
    win32::inject(win32::PointerPress{at, false});
    run_until_idle();
}

// Runs the loop until the thread's timers due now have fired too: the pickers
// settle from a timer, which the loop takes only once no posted call waits.
void run_timers() {
    // The quit is itself a delayed call, so the loop keeps running until that callback ends it.
    yat_xaml_post_delayed(1, [](void*) { yat_xaml_quit(); }, nullptr, nullptr);
    yat_xaml_run(nullptr);
}

void press_escape() {
    // A key stroke carries no position or target, unlike a pointer press, so the main window is
    // brought to the foreground first.
    SetForegroundWindow(yat::xaml::main_window_record()->window);
    win32::inject(win32::KeyStroke{VK_ESCAPE, true});
    win32::inject(win32::KeyStroke{VK_ESCAPE, false});
    run_until_idle();
}

int dialog_answers() {
    register_modules();
    void* main = open_main_window();
    yat_xaml_set_present_handler(print_answer);
    run_until_idle();
    // The literals are split because a hex escape takes in every hex digit after it: the D of
    // "Don't" or the C of "Cancel" would otherwise become part of \x1f.
    const char* three = "Save\x1f" "Don't Save\x1f\x1f" "Cancel";  // the empty piece is dropped
    const char* two = "OK\x1f" "Cancel";

    yat_xaml_present_dialog(1, "Close?", "Unsaved", three, nullptr, main);
    run_until_idle();
    click(Which::Primary);
    yat_xaml_present_dialog(2, "Close?", nullptr, three, nullptr, main);
    run_until_idle();
    click(Which::Secondary);
    yat_xaml_present_dialog(3, "Close?", nullptr, three, nullptr, main);
    run_until_idle();
    press_escape();
    yat_xaml_present_dialog(4, "Close?", nullptr, three, nullptr, main);
    // Dismissed with no loop run since it was presented, whereas dialogs 1 to 3 get one before
    // their click or key.
    yat_xaml_dismiss_dialog(4);
    run_until_idle();
    yat_xaml_dismiss_dialog(4);  // answered already: nothing more
    run_until_idle();

    yat_xaml_present_dialog(5, "Sure?", nullptr, two, nullptr, main);
    run_until_idle();
    press_escape();
    yat_xaml_present_dialog(6, "Sure?", nullptr, two, nullptr, main);
    yat_xaml_dismiss_dialog(6);
    run_until_idle();

    // No loop run comes before the next heading, so an answer printed between the two headings
    // comes from inside the present calls themselves.
    say("null owner");
    yat_xaml_present_dialog(7, "Sure?", nullptr, two, nullptr, nullptr);
    yat_xaml_present_prompt(8, "Name", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

    say("second dialog refused");
    yat_xaml_present_dialog(9, "First", nullptr, two, nullptr, main);
    // Dialog 9 has not been answered at this point; dismissing it afterwards ends the first one
    // too.
    yat_xaml_present_dialog(10, "Second", nullptr, two, nullptr, main);
    yat_xaml_dismiss_dialog(9);
    run_until_idle();
    return 0;
}

int prompt_answers() {
    register_modules();
    void* main = open_main_window();
    yat_xaml_set_present_handler(print_answer);
    run_until_idle();
    yat_xaml_present_prompt(1, "Rename", "New name", "Name", "", nullptr, nullptr, main);
    run_until_idle();
    muxc::ContentDialog dialog = open_dialog();
    // Prompt 1 passes null where the later prompts pass "Rename" and "Keep", so the button texts
    // are read from the dialog itself.
    say("buttons '%s' '%s'", ::xaml::to_string(dialog.PrimaryButtonText()).c_str(),
        ::xaml::to_string(dialog.CloseButtonText()).c_str());
    click(Which::Primary);
    yat_xaml_present_prompt(2, "Rename", nullptr, "Name", "Groceries", "Rename", "Keep", main);
    run_until_idle();
    click(Which::Primary);
    // The same prompt as the one before, so only the button clicked can make the two answers
    // differ.
    yat_xaml_present_prompt(3, "Rename", nullptr, "Name", "Groceries", "Rename", "Keep", main);
    run_until_idle();
    click(Which::Close);
    return 0;
}

int picker_answers() {
    register_modules();
    void* main = open_main_window();
    yat_xaml_set_present_handler(print_answer);
    run_until_idle();

    // Each answer is queued before its picker is presented, so it is already there when the pick
    // settles in run_timers.
    driver::queue_picker_answer({u"/a/1.png", u"/a/2.jpg"});
    // The filters include uneven input: an empty piece between two commas and a second entry
    // without a bar. Pick 4 adds an entry with nothing after its bar. \x1f needs no split literal
    // here, as P is not a hex digit.
    yat_xaml_present_file_open(1, "Open", "Images|png,,jpg\x1fPlain", 1, main);
    run_timers();
    driver::queue_picker_answer({});
    yat_xaml_present_file_open(2, "Open", "Plain", 0, main);
    run_timers();
    driver::queue_picker_answer({u"/a/list.txt"});
    yat_xaml_present_file_save(3, "Save", "list.txt", nullptr, main);
    run_timers();
    driver::queue_picker_answer({u"/a/list.txt"});
    yat_xaml_present_file_save(4, "Save", "", "Text|txt\x1fNothing|", main);
    run_timers();
    // Printed before the remaining picks are presented, so the list covers picks 1 to 4.
    for (const std::string& line : driver::picker_requests()) say("request %s", line.c_str());

    say("null owner");
    yat_xaml_present_folder_open(5, "Folder", nullptr);
    yat_xaml_present_file_open(6, "Open", nullptr, 0, nullptr);

    say("dismissed while running");
    // No answer is queued for this pick, so it is still running after run_timers and the dismissal
    // has something to end.
    yat_xaml_present_folder_open(7, "Folder", main);
    run_timers();
    yat_xaml_dismiss_dialog(7);
    run_timers();
    yat_xaml_dismiss_dialog(7);
    driver::queue_picker_answer({u"/late"});  // the cancelled pick takes nothing
    // One more run, so that a second answer for token 7 would still be printed.
    run_timers();

    return 0;
}

// Kept at namespace scope because the present handler is a plain function without a context
// argument. It is set before the handler is installed.
std::thread::id ui_thread;

void print_answer_and_thread(uint64_t token, int32_t kind, uint64_t index, const char* text) {
    print_answer(token, kind, index, text);
    say(std::this_thread::get_id() == ui_thread ? "on the UI thread" : "on another thread");
}

// The stand-in completes each dialog and pick on a thread of its own; the
// answers still come once each, on the UI thread.
int off_thread_answers() {
    register_modules();
    void* main = open_main_window();
    ui_thread = std::this_thread::get_id();
    yat_xaml_set_present_handler(print_answer_and_thread);
    driver::complete_dialogs_off_thread(true);
    run_until_idle();
    const char* two = "OK\x1f" "Cancel";

    yat_xaml_present_dialog(1, "Sure?", nullptr, two, nullptr, main);
    run_until_idle();
    click(Which::Primary);
    yat_xaml_present_dialog(2, "Sure?", nullptr, two, nullptr, main);
    run_until_idle();
    press_escape();
    yat_xaml_dismiss_dialog(2);  // answered already: nothing more
    run_until_idle();

    driver::queue_picker_answer({u"/a/list.txt"});
    yat_xaml_present_file_open(3, "Open", "Plain", 0, main);
    run_timers();
    // A second run gives an answer coming back from the other thread a chance to arrive before the
    // next pick starts.
    run_until_idle();
    driver::queue_picker_answer({});
    yat_xaml_present_folder_open(4, "Folder", main);
    run_timers();
    run_until_idle();
    // Pick 4 has already had its runs, so this checks that a late dismissal adds no second answer.
    yat_xaml_dismiss_dialog(4);
    run_until_idle();
    return 0;
}

}  // namespace

void add_dialog_scenarios() {
    // Held by reference, as entries added to a copy would be lost. The scenarios are only
    // registered here, not run.
    auto& s = scenarios();
    s["dialog-answers"] = dialog_answers;
    s["prompt-answers"] = prompt_answers;
    s["picker-answers"] = picker_answers;
    s["off-thread-answers"] = off_thread_answers;
}

}  // namespace shim_child
