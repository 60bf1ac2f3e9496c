// Gestures, pointer traces and keys as the shim reports them.
#include <gtest/gtest.h>

#include "winui_test_support.hpp"
#include "yat/spec/keys.hpp"
#include "yat/winui/callbacks/callbacks.hpp"

namespace yat::winui {
namespace {

namespace ev = core::ev;
using testing::EventLog;
using testing::on_ui_thread;
using Events = std::vector<std::pair<std::uint64_t, core::NativeEvent>>;

// Runs the report on the UI thread with a fresh log and returns a copy, as the log itself ends
// with the lambda. Comparing the whole list also catches extra events.
Events reported(const std::function<void()>& report) {
    Events events;
    on_ui_thread([&] {
        EventLog log;
        log.install();
        report();
        events = log.events;
    });
    return events;
}

TEST(WinuiGestures, EachRecogniserReportBecomesItsEvent) {
    const core::Point at{1, 2};
    // The last number in drag, pinch, pan, hover and rotate is the phase: drag kinds 1, 2 and 3
    // give 0, 1 and 2. A starting drag drops the reported 3, 4 and begins at zero. Pinch and
    // rotate use just the first of the two values. In the velocity, 5 is the length of (3, 4).
    // Kinds 9 and 42 both come out as a moving drag.
    const std::pair<int, core::NativeEvent> cases[] = {
        {0, ev::Tap{at}},
        {1, ev::Drag{at, {0, 0}, 0}},
        {2, ev::Drag{at, {3, 4}, 1}},
        {9, ev::Drag{at, {3, 4}, 1}},
        {3, ev::Drag{at, {3, 4}, 2}},
        {4, ev::LongPress{at}},
        {6, ev::Pinch{3, at, 1}},
        {8, ev::Pan{{3, 4}, at, 1}},
        {10, ev::Hover{at, 0}},
        {12, ev::Hover{at, 2}},
        {15, ev::Rotate{3, at, 2}},
        {16, ev::DoubleTap{at}},
        {17, ev::Press{at, true}},
        {18, ev::Press{at, false}},
        {19, ev::GestureVelocity{{3, 4}, 5}},
        {42, ev::Drag{at, {3, 4}, 1}},
    };
    for (const auto& [kind, event] : cases)
        EXPECT_EQ(reported([kind] { callbacks::on_gesture(8, kind, 1, 2, 3, 4); }), (Events{{8, event}})) << kind;
}

TEST(WinuiGestures, TraceSamplesParseFieldByFieldAndBadOnesAreSkipped) {
    const auto events = reported([] {
        // Samples are split at semicolons and fields at commas. "+7" reads as 7, and an empty
        // second field does not cost the third sample its place. The one starting with x, the
        // empty one and the one with three fields are skipped, so five pieces leave two touches in
        // a single event.
        callbacks::on_trace(8, "+7,9,1.5,2.5,0.5000,3;x,1,1,1,1,1;1,,0.000,0.000,1.0000,2;;1,2,3");
        // With no usable sample no event is sent, not even an empty one, and a null trace is
        // treated the same way.
        callbacks::on_trace(8, "nothing;parses");
        callbacks::on_trace(8, nullptr);
    });
    const Events expected{{8, ev::Touches{{core::Touch{1.5, 2.5, 7, 0.5, 4, 1}, core::Touch{0, 0, 1, 1.0, 0, 2}}}}};
    EXPECT_EQ(events, expected);
}

struct KeyTargets {
    // Marks the node for one scope and forgets it afterwards, so that no mark leaks into the next
    // case. The node's initialiser runs before this body, so 31 is already set here.
    KeyTargets() { spec::mark_key_target(node); }
    ~KeyTargets() { spec::view_flags_forget(node); }
    std::uint64_t node = 31;
};

TEST(WinuiKeys, ThePreviewTakesOnlyUnmodifiedEscapeAndArrowsOfKeyTargetsOrAnyRelease) {
    struct Case {
        const char* name;
        const char* key;
        // Modifiers sit in the low bits and the phase above them, from 0x100 up. So 2 | 0x200 is
        // Ctrl with phase 2, a release, which is taken although a press with Ctrl is not.
        // 0x80000300 holds neither phase 1 nor phase 2 and counts as a press.
        std::uint32_t flags;
        bool target;
        std::int32_t answer;
        std::optional<spec::KeyPhase> phase;
    };
    const Case cases[] = {
        {"Escape", "Escape", 0, true, 1, spec::KeyPhase::Pressed},
        {"ArrowUp repeated", "ArrowUp", 0x100, true, 1, spec::KeyPhase::Repeated},
        {"Escape with Ctrl", "Escape", 2, true, 0, std::nullopt},
        {"Escape with Ctrl, phase 2", "Escape", 2 | 0x200, true, 1, spec::KeyPhase::Released},
        {"Escape of another view", "Escape", 0, false, 0, std::nullopt},
        {"Tab", "Tab", 0, true, 0, std::nullopt},
        {"no key", nullptr, 0, true, 0, std::nullopt},
        {"negative flags", "Escape", 0x80000300u, true, 1, spec::KeyPhase::Pressed},
    };
    for (const Case& c : cases) {
        on_ui_thread([&] {
            KeyTargets targets;
            EventLog log;
            log.install();
            // 32 carries no mark, so Escape is left to others there.
            const std::uint64_t node = c.target ? targets.node : 32;
            EXPECT_EQ(callbacks::on_key_preview(node, c.key, c.flags), c.answer) << c.name;
            if (!c.phase) {
                EXPECT_TRUE(log.events.empty()) << c.name;
                // Leaves the lambda, not the test; the loop goes on with the next case.
                return;
            }
            ASSERT_EQ(log.events.size(), 1u) << c.name;
            const auto* key = std::get_if<ev::Key>(&log.events[0].second);
            ASSERT_NE(key, nullptr) << c.name;
            EXPECT_EQ(key->phase, *c.phase) << c.name;
            EXPECT_EQ(key->key, spec::key_from_name(c.key)) << c.name;
            // Holds for the Ctrl release too: the preview's event carries no modifiers.
            EXPECT_EQ(key->modifiers, 0) << c.name;
        });
    }
}

TEST(WinuiKeys, KeysOfFocusableElementsCarryTextModifiersAndPhase) {
    const auto events = reported([] {
        callbacks::on_key(5, "a", "a", 1);
        callbacks::on_key(5, "a", "a", 0x200);  // released: no text
        // Without a key name the report is dropped even though it has text, hence two events for
        // three calls.
        callbacks::on_key(5, nullptr, "x", 0);
    });
    // Stops here on a wrong count, before the events are read by index.
    ASSERT_EQ(events.size(), 2u);
    const auto& down = std::get<ev::Key>(events[0].second);
    EXPECT_EQ(down.text, std::optional<std::string>("a"));
    EXPECT_EQ(down.modifiers, 1);
    const auto& up = std::get<ev::Key>(events[1].second);
    EXPECT_EQ(up.phase, spec::KeyPhase::Released);
    EXPECT_EQ(up.text, std::nullopt);
}

TEST(WinuiKeys, KeyQueriesAnswerFromTheViewFlags) {
    on_ui_thread([] {
        KeyTargets targets;
        // Wanted and handled are separate marks on the same node. View 99 has neither, so both
        // queries answer 0 for it.
        spec::mark_key_handled(targets.node);
        EXPECT_EQ(callbacks::on_keys_wanted(targets.node), 1);
        EXPECT_EQ(callbacks::on_keys_handled(targets.node), 1);
        EXPECT_EQ(callbacks::on_keys_wanted(99), 0);
        EXPECT_EQ(callbacks::on_keys_handled(99), 0);
    });
}

}  // namespace
}  // namespace yat::winui
