// What each native callback reports: the event, its target, and the reports
// that are clamped or ignored.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "winui_test_support.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/callbacks/emit.hpp"

namespace yat::winui {
namespace {

namespace ev = core::ev;
using testing::EventLog;
using testing::HeldPosts;
using testing::on_ui_thread;
using Events = std::vector<std::pair<std::uint64_t, core::NativeEvent>>;

// Calls the native callbacks directly and compares the events they emit. A case pairs one report
// with the exact list of nodes and events it must produce, and an empty list means the callback
// has to stay silent. The tables cover controls that report to their own node, process-wide
// handlers that clamp or ignore odd values, and callbacks that look up their target first. The
// last two tests check state and work beside the events: the stored main window size, and
// forwarded launch arguments that are posted for later.
struct Case {
    const char* name;
    std::function<void()> report;
    Events expected;
};

// Runs each case in its own on_ui_thread call with a new log, installed before the report so that
// no event is missed. The lookup cases named "unknown" count on targets registered by an earlier
// case being gone by then. Comparing whole lists also checks the order and the number of events.
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        on_ui_thread([&] {
            EventLog log;
            log.install();
            c.report();
            EXPECT_EQ(log.events, c.expected) << c.name;
        });
    }
}

// Focus code 2 is Enter and becomes Submitted, not a focus change. Releasing the slider reports
// the value first and the commit second, so a listener has the final value before it is told to
// commit. A toggle takes any non-zero number as on, here 5.
TEST(WinuiCallbacks, ControlsReportTheirEventToTheirNode) {
    using namespace callbacks;
    // Null text is reported as an empty string, and the invalid byte 0xff becomes EF BF BD, the
    // UTF-8 form of the replacement character. A scroll phase arrives as a double: 2.9 is cut to
    // 2, while NaN and 3.0 give phase 0. Tab kind 0 is new, 1 is close, and the 9 used here is
    // reported as a move.
    run_cases({
        {"focus lost", [] { on_focus(7, 0); }, {{7, ev::FocusChanged{false}}}},
        {"focus gained", [] { on_focus(7, 1); }, {{7, ev::FocusChanged{true}}}},
        {"Enter", [] { on_focus(7, 2); }, {{7, ev::Submitted{}}}},
        {"slider drag", [] { on_slider(7, 0.25, 0); }, {{7, ev::ValueChanged{0.25}}}},
        {"slider release", [] { on_slider(7, 0.5, 1); }, {{7, ev::ValueChanged{0.5}}, {7, ev::ValueCommitted{0.5}}}},
        {"toggle", [] { on_toggle(7, 5); }, {{7, ev::Toggled{true}}}},
        {"button", [] { on_button_click(7); }, {{7, ev::Pressed{}}}},
        {"picker", [] { on_index_selected(7, -1); }, {{7, ev::Selected{-1}}}},
        {"text area, null text", [] { on_text_area_text(7, nullptr); }, {{7, ev::TextChanged{""}}}},
        {"text area, broken UTF-8", [] { on_text_area_text(7, "a\xff"); }, {{7, ev::TextChanged{"a\xef\xbf\xbd"}}}},
        {"label link", [] { on_label_link(7, "https://x"); }, {{7, ev::LinkActivated{"https://x"}}}},
        {"popover", [] { on_popover_dismissed(7); }, {{7, ev::PopoverDismissed{}}}},
        {"navigation back", [] { on_nav_back(7); }, {{7, ev::Back{0}}}},
        {"tab new", [] { on_nav_tab(7, 0, 2, "t"); }, {{7, ev::Custom{"t", "yat:tab-new", 2.0}}}},
        {"tab close", [] { on_nav_tab(7, 1, 0, nullptr); }, {{7, ev::Custom{"", "yat:tab-close", 0.0}}}},
        {"tab move", [] { on_nav_tab(7, 9, 1, "t"); }, {{7, ev::Custom{"t", "yat:tab-move", 1.0}}}},
        {"scroll offset", [] { on_scroll(7, 0, 1.5, 2.5); }, {{7, ev::ScrollOffset{1.5, 2.5}}}},
        {"scroll phase 2", [] { on_scroll(7, 1, 2.9, 0); }, {{7, ev::ScrollPhase{2}}}},
        {"scroll phase NaN", [] { on_scroll(7, 1, std::nan(""), 0); }, {{7, ev::ScrollPhase{0}}}},
        {"scroll phase 3", [] { on_scroll(7, 1, 3.0, 0); }, {{7, ev::ScrollPhase{0}}}},
        {"scroll zoom", [] { on_scroll(7, 4, 1.25, 0); }, {{7, ev::ScrollZoom{1.25}}}},
    });
}

// Out-of-range numbers take one of two ways. Window states 5 and -1 become 0 and pointer kind 5
// becomes 1, so an event is still sent, but key window code 4 sends nothing. Toolbar segment -3 is
// raised to 0, and toolbar kind 8 is treated as changed search text.
TEST(WinuiCallbacks, ProcessWideHandlersClampOrIgnoreWhatIsOutOfRange) {
    using namespace callbacks;
    // Toolbar and dialog events go to no_node and carry their own number, 9 or 21, inside the
    // event. The path text is written as two literals because a hex escape takes all the hex
    // digits that follow: joined, \x1f and b would be read as one escape.
    run_cases({
        {"window state 2", [] { on_window_state(4, 2); }, {{4, ev::WindowState{2}}}},
        {"window state 5", [] { on_window_state(4, 5); }, {{4, ev::WindowState{0}}}},
        {"window state -1", [] { on_window_state(no_node, -1); }, {{no_node, ev::WindowState{0}}}},
        {"key window 2", [] { on_key_window(2); }, {{no_node, ev::Lifecycle{core::LifecyclePhase::DidBecomeActive}}}},
        {"key window 3", [] { on_key_window(3); }, {{no_node, ev::Lifecycle{core::LifecyclePhase::WillResignActive}}}},
        {"key window 7", [] { on_key_window(7); }, {{no_node, ev::Lifecycle{core::LifecyclePhase::WillTerminate}}}},
        {"key window 4", [] { on_key_window(4); }, {}},
        {"pointer kind 5", [] { on_pointer_kind(5); }, {{no_node, ev::InputKindChanged{1}}}},
        {"pointer kind 2", [] { on_pointer_kind(2); }, {{no_node, ev::InputKindChanged{2}}}},
        {"toolbar toggle", [] { on_toolbar(9, 0, 1, nullptr); },
         {{no_node, ev::ToolbarItem{{core::ToolbarEvent::toggle_changed, "", true, 0}, 9}}}},
        {"toolbar segment -3", [] { on_toolbar(9, 2, -3, nullptr); },
         {{no_node, ev::ToolbarItem{{core::ToolbarEvent::segment_selected, "", false, 0}, 9}}}},
        {"toolbar submit", [] { on_toolbar(9, 3, 0, "q"); },
         {{no_node, ev::ToolbarItem{{core::ToolbarEvent::query_submitted, "q", false, 0}, 9}}}},
        {"toolbar other kind", [] { on_toolbar(9, 8, 0, "q"); },
         {{no_node, ev::ToolbarItem{{core::ToolbarEvent::search_text_changed, "q", false, 0}, 9}}}},
        {"menu command", [] { on_command(12); }, {{no_node, ev::ActionInvoked{12}}}},
        {"main window close", [] { on_quit(); }, {{no_node, ev::CloseRequested{}}}},
        {"window close", [] { on_window_close(4); }, {{4, ev::CloseRequested{}}}},
        {"window activation", [] { on_window_activation(4, 1); }, {{4, ev::WindowActivated{true}}}},
        {"window resized", [] { on_window_resized(4, 300, 200); }, {{4, ev::WindowResized{300, 200}}}},
        {"dialog button", [] { on_present_answer(21, 1, 2, nullptr); },
         {{no_node, ev::PresentationAnswered{core::PresentAnswer::from_native(1, 2, ""), 21}}}},
        {"dialog paths", [] { on_present_answer(21, 3, 0, "a\x1f" "b"); },
         {{no_node, ev::PresentationAnswered{core::PresentAnswer::from_native(3, 0, "a\x1f" "b"), 21}}}},
    });
}

// With no cover pushed, Escape sends Back to the node that reported it. With covers pushed, it
// goes to the node of the one pushed last, 31, and neither 30 nor the reporting node 5 hears of
// it.
TEST(WinuiCallbacks, LookupsFindTheTargetOrReportNothing) {
    using namespace callbacks;
    // Called inside a case's report, not before run_cases, so that the targets exist during that
    // case's own run. Area 0 of navigation 1 has two targets, so one size report gives two events,
    // in the order 12, 13.
    auto with_targets = [] {
        set_nav_selection_target(1, 11);
        set_nav_area_targets(1, 0, {12, 13});
        set_inspector_hosts(2, 21, 22);
    };
    // A size with a zero width or height is dropped. Inspector part 1 is the pane, and the 7 used
    // here goes to the main host. Selections arrive in UTF-16 units and leave as UTF-8 bytes: in
    // a, emoji, b the range 1 to 3 covers the emoji, which takes two units but four bytes, giving
    // 1 to 5. The range -4 to 9 on "ab" is clamped to 0 to 2, and a label with no remembered text
    // gives 0 to 0.
    run_cases({
        {"navigation selection", [&] { with_targets(); on_nav_selection(1, 3); }, {{11, ev::Selected{3}}}},
        {"navigation selection, unknown", [&] { on_nav_selection(1, 3); }, {}},
        {"navigation area size", [&] { with_targets(); on_nav_size(1, 0, 10, 20); },
         {{12, ev::Resized{{10, 20}}}, {13, ev::Resized{{10, 20}}}}},
        {"navigation area, zero height", [&] { with_targets(); on_nav_size(1, 0, 10, 0); }, {}},
        {"inspector pane", [&] { with_targets(); on_inspector_size(2, 1, 5, 6); }, {{22, ev::Resized{{5, 6}}}}},
        {"inspector main", [&] { with_targets(); on_inspector_size(2, 7, 5, 6); }, {{21, ev::Resized{{5, 6}}}}},
        {"inspector, zero width", [&] { with_targets(); on_inspector_size(2, 1, 0, 6); }, {}},
        {"inspector, unknown", [&] { on_inspector_size(2, 1, 5, 6); }, {}},
        {"cover escape, no cover", [] { on_cover_escape(5); }, {{5, ev::Back{0}}}},
        {"cover escape, top cover", [] { push_cover(100, 30); push_cover(101, 31); on_cover_escape(5); },
         {{31, ev::Back{0}}}},
        {"label selection across a wide character",
         [] { remember_label_text(6, "a\xf0\x9f\x98\x80" "b"); on_label_selection(6, 1, 3); },
         {{6, ev::TextSelection{1, 5}}}},
        {"label selection past the end", [] { remember_label_text(6, "ab"); on_label_selection(6, -4, 9); },
         {{6, ev::TextSelection{0, 2}}}},
        {"label selection, unknown label", [] { on_label_selection(6, 1, 2); }, {{6, ev::TextSelection{0, 0}}}},
    });
}

TEST(WinuiCallbacks, TheMainWindowSizeIsKeptAndReported) {
    on_ui_thread([] {
        EventLog log;
        log.install();
        callbacks::on_main_window_resized(640, 480);
        // The size is stored as well as emitted, so code that asks for it later does not need to
        // have seen the event.
        EXPECT_EQ(main_window_size().width, 640);
        EXPECT_EQ(main_window_size().height, 480);
        EXPECT_EQ(log.events, (Events{{no_node, ev::WindowResized{640, 480}}}));
    });
}

TEST(WinuiCallbacks, ForwardedLaunchesAreSplitAndHandedOnLater) {
    using Bytes = std::vector<std::uint8_t>;
    struct Split {
        Bytes bytes;
        std::vector<std::string> arguments;
    };
    // A zero byte separates arguments and does not end the list: a, 0, 0, b gives three with an
    // empty one in the middle, and a trailing zero gives an empty last one. Empty arguments must
    // survive, or those after them would shift position. The invalid byte 0xff becomes the
    // replacement character.
    const Split splits[] = {
        {{'a', 0, 0, 'b'}, {"a", "", "b"}},
        {{'a', 0}, {"a", ""}},
        {{'x', 0xff}, {"x\xef\xbf\xbd"}},
    };
    for (const Split& s : splits) EXPECT_EQ(callbacks::split_forwarded_arguments(s.bytes), s.arguments);
    on_ui_thread([] {
        // Holds posted work back instead of running it, so the test can count what was handed on.
        HeldPosts posts;
        const std::uint8_t bytes[] = {'a', 0, 0, 'b'};
        // A valid pointer with length 0 and a null pointer with length 4 are each refused before
        // anything is posted.
        callbacks::on_forwarded_launch(bytes, 0);
        callbacks::on_forwarded_launch(nullptr, 4);
        EXPECT_TRUE(posts.posts.empty()) << "nothing for a missing or empty hand-over";
        callbacks::on_forwarded_launch(bytes, 4);
        // One post carries the whole hand-over, although these bytes split into three arguments.
        EXPECT_EQ(posts.posts.size(), 1u) << "the core hears of it on a later turn";
    });
}

}  // namespace
}  // namespace yat::winui
