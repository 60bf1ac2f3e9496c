// The gesture records, their velocity trackers and the recognisers.
#include <gtest/gtest.h>

#include "yat/core/gesture/gesture.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace yat::core {
namespace {

// Plain keys for the records; no tree or node stands behind them.
const NodeId node_a{1, 5};
const NodeId node_b{1, 6};

// std::get throws when an output is a timer request, so this also checks that no timer was asked
// for. Tests that expect timers compare the raw outputs instead.
std::vector<NativeEvent> events_of(const std::vector<GestureOutput>& out) {
    std::vector<NativeEvent> events;
    for (const auto& o : out) events.push_back(std::get<NativeEvent>(o));
    return events;
}

TEST(GestureRecords, PanVelocityFromDeltas) {
    GestureStates table;
    // The translation runs 10, 20, 30 over 0.1 s, so the velocity is (30 - 10) / 0.1 = 200, while
    // the stored translation includes the first delta and ends at 30.
    for (double t : {0.0, 0.05, 0.10}) table.track_pan(1, {10, 0}, t, node_a);
    EXPECT_EQ(table.find(node_a)->pan_translation, (Point{30, 0}));
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Pan), (Point{200, 0}));
    // Phase 0 drops the old sum: the translation becomes {5, 5}, not {35, 5}.
    table.track_pan(0, {5, 5}, 1.0, node_a);
    EXPECT_EQ(table.find(node_a)->pan_translation, (Point{5, 5})) << "a new pan starts from its first delta";
}

TEST(GestureRecords, DragVelocityWindows) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, Point>> samples;  // (time, position), phase 1 after the first
        Point velocity;
        // How many samples the tracker still holds after the last one was added.
        std::size_t kept;
    };
    // Two windows are at work. Samples stay for 0.2 s, but the slope uses the last 0.1 s: in the
    // third case that is (30 - 0) / (0.15 - 0.05) = 300, where all four samples would give 200.
    // Spans below 0.001 s give zero, since 10 units in 0.0005 s would otherwise read as 20000.
    const std::vector<Case> cases = {
        {"one sample: span below 0.001 s", {{0.0, {5, 5}}}, {0, 0}, 1},
        {"0.0005 s apart is too short", {{0.0, {0, 0}}, {0.0005, {10, 0}}}, {0, 0}, 2},
        {"slope over the last 0.1 s", {{0.0, {0, 0}}, {0.05, {0, 0}}, {0.1, {0, 10}}, {0.15, {0, 30}}}, {0, 300}, 4},
        {"exactly 0.2 s older stays", {{0.0, {0, 0}}, {0.2, {0, 0}}}, {0, 0}, 2},
        {"older than 0.2 s goes", {{0.0, {0, 0}}, {0.1, {0, 0}}, {0.2001, {0, 0}}}, {0, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table for each case, so that samples of one case cannot count in the next.
        GestureStates table;
        std::uint8_t phase = 0;
        for (auto [t, p] : c.samples) {
            table.track_drag(phase, std::nullopt, t, p, node_a);
            phase = 1;
        }
        EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Drag), c.velocity);
        EXPECT_EQ(table.find(node_a)->drag_tracker.samples.size(), c.kept);
    }
}

TEST(GestureRecords, NativeVelocityIsUsedOnceAtTheEnd) {
    GestureStates table;
    table.track_drag(0, std::nullopt, 0.0, {0, 0}, node_a);
    table.set_native_velocity(GestureKind::Drag, {900, 0}, node_a);
    // Phase 2 takes the reported 900 over the 200 that 10 units in 0.05 s would give.
    table.track_drag(2, std::nullopt, 0.05, {10, 0}, node_a);
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Drag), (Point{900, 0}));

    // The next gesture computes its own, also when a report was left before it.
    table.set_native_velocity(GestureKind::Drag, {1, 1}, node_a);
    // Phase 0 discards the {1, 1} left over from before. The end then computes 10 / 0.0625 = 160;
    // 0.0625 is a power of two, so the result is exact and can be compared with equality.
    table.track_drag(0, std::nullopt, 1.0, {0, 0}, node_a);
    table.track_drag(2, std::nullopt, 1.0625, {10, 0}, node_a);
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Drag), (Point{160, 0}));

    // A velocity carried by the end event itself wins; in the middle it waits.
    table.track_drag(0, std::nullopt, 2.0, {0, 0}, node_a);
    // {50, 50} comes with a phase 1 event and so does not count yet: the reading is still the
    // computed 10 / 0.0625 = 160.
    table.track_drag(1, Point{50, 50}, 2.0625, {10, 0}, node_a);
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Drag), (Point{160, 0}));
    // No pan has been tracked, so the pan velocity reads zero: neither the waiting {3, 3} nor the
    // drag's 160 shows through.
    table.set_native_velocity(GestureKind::Pan, {3, 3}, node_a);
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Pan), (Point{0, 0})) << "pan has its own slot";
}

TEST(GestureRecords, RegistrationFlagsAndQueries) {
    GestureStates table;
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Drag), (Point{0, 0}));
    // A node without a record counts as keeping its gestures, so its taps are not handed to an
    // ancestor.
    EXPECT_TRUE(table.keeps_gesture(node_a, GestureKind::Tap));
    EXPECT_FALSE(table.has_gesture_state(node_a)) << "reads create no record";

    // For Press the flag is stored as given. Passing false still creates the record, which then
    // has press switched off.
    table.register_gesture(node_a, GestureKind::Press, false);
    EXPECT_TRUE(table.has_gesture_state(node_a));
    EXPECT_FALSE(table.find(node_a)->press);
    // For Tap the last argument does not decide: the tap flag is set although false is passed.
    table.register_gesture(node_a, GestureKind::Tap, false);
    EXPECT_TRUE(table.find(node_a)->tap);
    // Pinch has no flag of its own here, so registering it creates a record in which all the
    // listed flags are off.
    table.register_gesture(node_b, GestureKind::Pinch, true);
    const GestureState& pinch = *table.find(node_b);
    EXPECT_FALSE(pinch.press || pinch.long_press || pinch.double_tap_waits || pinch.touches || pinch.tap ||
                 pinch.double_tap || pinch.drag);

    // A node that registered only press kinds hands taps and drags on.
    table.register_gesture(node_b, GestureKind::Press, true);
    EXPECT_FALSE(table.keeps_gesture(node_b, GestureKind::Tap));
    EXPECT_FALSE(table.keeps_gesture(node_b, GestureKind::Drag));
    // A double tap handler is enough to keep single taps on the node, because the two cannot be
    // told apart until the second tap comes or fails to come.
    table.register_gesture(node_b, GestureKind::DoubleTap, false);
    EXPECT_TRUE(table.keeps_gesture(node_b, GestureKind::Tap));

    table.record_anchor(node_b, GestureKind::Pan, {1, 2});
    table.record_anchor(node_b, GestureKind::Drag, {3, 4});
    // Pinch writes to the same anchor as Drag, so {5, 6} replaces {3, 4}, while the pan anchor is
    // left alone.
    table.record_anchor(node_b, GestureKind::Pinch, {5, 6});
    EXPECT_EQ(table.find(node_b)->pan_anchor, (Point{1, 2}));
    EXPECT_EQ(table.find(node_b)->drag_anchor, (Point{5, 6})) << "every class but Pan anchors the drag";
}

TEST(GestureRecognisers, PressPairsDownWithUp) {
    GestureState state;
    std::vector<GestureOutput> out;
    // A fresh state is not pressed, so this release has no partner.
    press_step(state, {1, 1}, false, 0.0, out);
    EXPECT_TRUE(out.empty()) << "a lone press-up is not passed on";
    press_step(state, {2, 3}, true, 0.1, out);
    // The release is reported where it happened, {4, 4}, not where the press began. Its time is
    // stored, and tap_step later uses it to decide whether a tap still needs a press reported.
    press_step(state, {4, 4}, false, 0.2, out);
    EXPECT_EQ(events_of(out), (std::vector<NativeEvent>{ev::Press{{2, 3}, true}, ev::Press{{4, 4}, false}}));
    EXPECT_EQ(state.last_release_time, 0.2);
    EXPECT_FALSE(state.pressed);
}

TEST(GestureRecognisers, TapSuppressedOnceAfterALongPress) {
    GestureState state;
    std::vector<GestureOutput> out;
    // The state a press has once its long press timer fired, set by hand to keep timers out of
    // this test.
    state.pressed = true;
    state.long_press_fired = true;
    press_step(state, {0, 0}, false, 1.0, out);
    out.clear();
    tap_step(state, {0, 0}, 1.2, out);
    EXPECT_TRUE(out.empty());
    // Still just 0.25 s after the release, so it is the used-up flag and not the passing of time
    // that lets this tap through.
    tap_step(state, {0, 0}, 1.25, out);
    EXPECT_EQ(events_of(out), (std::vector<NativeEvent>{ev::Tap{{0, 0}}})) << "the suppression is used up";
}

TEST(GestureRecognisers, DragOnAnAxis) {
    struct Case {
        const char* name;
        // 0 is horizontal, 1 is vertical and 2 accepts any direction.
        std::uint8_t axis;
        std::vector<ev::Drag> input;
        // Empty where the drag is rejected or never decided: the handler must then hear nothing,
        // not even the start.
        std::vector<NativeEvent> expected;
    };
    // The threshold is 3 units of translation. A drag of {0, 1} waits; ending at {0, 5} decides it
    // and delivers both events, while ending at {0, 2} drops both. {1, 8} in the very first event
    // is far enough to decide at once on axis 1. After a rejection by {1, 5}, the later {9, 6}
    // does not revive the drag.
    const std::vector<Case> cases = {
        {"any axis passes everything", 2, {{{5, 5}, {0, 0}, 0}, {{6, 9}, {1, 4}, 1}},
         {ev::Drag{{5, 5}, {0, 0}, 0}, ev::Drag{{6, 9}, {1, 4}, 1}}},
        {"held back until 3 units, then begun at the start", 0,
         {{{10, 10}, {1, 1}, 0}, {{13, 11}, {4, 1}, 1}, {{15, 11}, {6, 1}, 2}},
         {ev::Drag{{10, 10}, {1, 1}, 0}, ev::Drag{{13, 11}, {4, 1}, 1}, ev::Drag{{15, 11}, {6, 1}, 2}}},
        {"mostly vertical on a horizontal axis is rejected", 0,
         {{{0, 0}, {0, 0}, 0}, {{1, 5}, {1, 5}, 1}, {{9, 6}, {9, 6}, 1}, {{9, 6}, {9, 6}, 2}}, {}},
        {"a long first move is judged at once", 1, {{{0, 0}, {1, 8}, 0}, {{0, 0}, {2, 9}, 2}},
         {ev::Drag{{0, 0}, {1, 8}, 0}, ev::Drag{{0, 0}, {2, 9}, 2}}},
        {"a pending drag that ends past the slop is delivered whole", 1, {{{0, 0}, {0, 1}, 0}, {{0, 5}, {0, 5}, 2}},
         {ev::Drag{{0, 0}, {0, 1}, 0}, ev::Drag{{0, 5}, {0, 5}, 2}}},
        {"a pending drag that ends short is dropped", 1, {{{0, 0}, {0, 1}, 0}, {{0, 2}, {0, 2}, 2}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GestureState state;
        state.drag_axis = c.axis;
        std::vector<GestureOutput> out;
        // The time stays at 0.0 throughout, since the axis decision rests on the translation
        // alone.
        for (const auto& drag : c.input) drag_step(state, drag, 0.0, out);
        EXPECT_EQ(events_of(out), c.expected);
        // The first case sends no phase 2 event, so it also shows that a drag with axis 2 is Idle
        // while it is still going on.
        EXPECT_EQ(state.drag_phase, DragPhase::Idle) << "every case ends its gesture";
    }
}

using Kind = GestureTimerRequest::Kind;

// Taps with the options a node may register: press reports, a double tap that
// holds the single tap back, and a double tap reported beside the single tap.
TEST(GestureRecognisers, TapOptions) {
    struct Tap {
        Point at;
        double time;
    };
    struct Case {
        const char* name;
        bool press, tap, double_tap_waits;
        std::vector<Tap> taps;
        // Timer requests are part of the expectation, so the raw outputs are compared and their
        // order counts.
        std::vector<GestureOutput> expected;
    };
    auto tap = [](Point at) { return GestureOutput(NativeEvent(ev::Tap{at})); };
    auto twice = [](Point at) { return GestureOutput(NativeEvent(ev::DoubleTap{at})); };
    auto press = [](Point at, bool down) { return GestureOutput(NativeEvent(ev::Press{at, down})); };
    auto timer = [](std::uint64_t token) { return GestureOutput(GestureTimerRequest{Kind::Tap, token}); };
    // Distance 40 is still a pair: 24 and 32 give exactly 40, while 40.5 is too far. The time
    // limit is 0.3 s, so 1.31 after 1.0 is too late. Each newly held tap takes the next token,
    // which voids the timer of the one before. In the last case the third tap comes 0.2 s after
    // the second but makes no new double tap, because the pair has been used up.
    const std::vector<Case> cases = {
        {"a tap reports its press, also the first on the clock", true, true, false, {{{1, 1}, 0.0}},
         {press({1, 1}, true), press({1, 1}, false), tap({1, 1})}},
        {"but not within 0.3 s of the last release", true, true, false, {{{1, 1}, 1.0}, {{2, 2}, 1.25}},
         {press({1, 1}, true), press({1, 1}, false), tap({1, 1}), tap({2, 2})}},
        {"the single tap waits for a second", false, true, true, {{{1, 1}, 1.0}}, {timer(1)}},
        {"two taps 40 units apart are a double tap", false, true, true, {{{0, 0}, 1.0}, {{24, 32}, 1.25}},
         {timer(1), twice({24, 32})}},
        {"a far second tap releases the first and waits itself", false, true, true,
         {{{0, 0}, 1.0}, {{0, 40.5}, 1.1}}, {timer(1), tap({0, 0}), timer(2)}},
        {"so does a late one", false, true, true, {{{0, 0}, 1.0}, {{0, 0}, 1.31}}, {timer(1), tap({0, 0}), timer(2)}},
        {"without a tap handler nothing waits", false, false, true,
         {{{0, 0}, 1.0}, {{1, 1}, 1.2}, {{2, 2}, 1.4}},
         {tap({0, 0}), twice({1, 1}), tap({1, 1}), tap({2, 2})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GestureState state;
        state.press = c.press;
        state.tap = c.tap;
        // On in all cases; what differs is whether double_tap_waits is set and whether there is a
        // tap handler to wait for.
        state.double_tap = true;
        state.double_tap_waits = c.double_tap_waits;
        std::vector<GestureOutput> out;
        // No timer is run between the taps, so a late second tap has to release the first one
        // itself, judging by the times alone.
        for (auto [at, time] : c.taps) tap_step(state, at, time, out);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(GestureRecognisers, LongPressTimersFollowThePress) {
    GestureState state;
    state.long_press = true;
    std::vector<GestureOutput> out;
    // The timer request comes out before the press event, and carries token 1, the first of a
    // fresh state.
    press_step(state, {5, 5}, true, 0.0, out);
    EXPECT_EQ(out, (std::vector<GestureOutput>{GestureTimerRequest{Kind::LongPress, 1},
                                               NativeEvent(ev::Press{{5, 5}, true})}));
    // Releasing voids token 1. The timer itself is not stopped; it runs out later and is ignored
    // because its token no longer matches.
    press_step(state, {5, 5}, false, 0.2, out);
    out.clear();
    timer_step(state, {Kind::LongPress, 1}, out);
    EXPECT_TRUE(out.empty()) << "released before the timer";

    // The new press takes token 2, so the old timer could not fire for it even if it ran out now.
    press_step(state, {5, 5}, true, 1.0, out);
    out.clear();
    // The long press is reported at {5, 5}, where the press began, although the release comes at
    // {6, 6}.
    timer_step(state, {Kind::LongPress, 2}, out);
    press_step(state, {6, 6}, false, 1.7, out);
    tap_step(state, {6, 6}, 1.8, out);
    EXPECT_EQ(out, (std::vector<GestureOutput>{NativeEvent(ev::LongPress{{5, 5}}), NativeEvent(ev::Press{{6, 6}, false})}))
        << "the tap that ends a long press is swallowed";
}

// A drag on a node with press reports, long presses or touch reports also
// reports the press under it, arms the long press when it starts close and
// cancels it when it moves away.
TEST(GestureRecognisers, DragsReportTheirPress) {
    GestureState state;
    state.press = true;
    state.long_press = true;
    state.touches = true;
    std::vector<GestureOutput> out;
    // Builds the single-touch report expected beside a drag event. Touch phases differ from drag
    // phases at the end: a drag's 2 becomes a touch's 3.
    auto touch = [](double x, double y, std::uint8_t phase) {
        return GestureOutput(NativeEvent(ev::Touches{{Touch{x, y, 0, 0.0, phase, 0}}}));
    };
    // The press point is position minus translation: {14 - 4, 13 - 3} = {10, 10}. The translation
    // {4, 3} is exactly 5 units long, which still arms the long press. The timer request follows
    // the press here, while press_step puts it first.
    drag_step(state, {{14, 13}, {4, 3}, 0}, 0.0, out);
    EXPECT_EQ(out, (std::vector<GestureOutput>{NativeEvent(ev::Press{{10, 10}, true}),
                                               GestureTimerRequest{Kind::LongPress, 1}, touch(14, 13, 0),
                                               NativeEvent(ev::Drag{{14, 13}, {4, 3}, 0})}))
        << "the press began where the drag did";
    EXPECT_FALSE(state.moved);
    out.clear();
    drag_step(state, {{20, 10}, {10, 0}, 1}, 0.1, out);
    EXPECT_EQ(state.long_press_token, 1u) << "10 units is still close";
    // 11 units is beyond the limit of 10, so the press counts as moved and token 0 leaves no long
    // press armed.
    drag_step(state, {{21, 10}, {11, 0}, 1}, 0.2, out);
    EXPECT_TRUE(state.moved);
    EXPECT_EQ(state.long_press_token, 0u);
    out.clear();
    // The order is the same as at the start: the press first, then the touch, then the drag. The
    // release is reported at the drag's last position.
    drag_step(state, {{21, 10}, {11, 0}, 2}, 0.3, out);
    EXPECT_EQ(out, (std::vector<GestureOutput>{NativeEvent(ev::Press{{21, 10}, false}), touch(21, 10, 3),
                                               NativeEvent(ev::Drag{{21, 10}, {11, 0}, 2})}));
    EXPECT_FALSE(state.pressed);

    // Starting more than 5 units out arms nothing; without press reports the
    // press is tracked but not reported.
    GestureState far;
    // press and touches stay off, so the drag events are the whole output. The release time set at
    // the end shows that the press was followed all the same.
    far.long_press = true;
    out.clear();
    drag_step(far, {{6, 0}, {6, 0}, 0}, 0.0, out);
    drag_step(far, {{6, 0}, {6, 0}, 2}, 0.1, out);
    EXPECT_EQ(out, (std::vector<GestureOutput>{NativeEvent(ev::Drag{{6, 0}, {6, 0}, 0}),
                                               NativeEvent(ev::Drag{{6, 0}, {6, 0}, 2})}));
    EXPECT_EQ(far.last_release_time, 0.1);
}

TEST(GestureRecognisers, CancelEndsThePressAndForgetsTheRest) {
    GestureState state;
    std::vector<GestureOutput> out;
    press_step(state, {7, 8}, true, 0.0, out);
    // A held tap must be dropped by the cancel, not delivered early, which is why the output below
    // holds a release and nothing else.
    state.pending_tap = GestureState::PendingTap{{1, 1}, 0.0, 3};
    state.drag_phase = DragPhase::Pending;
    out.clear();
    // Takes no position: the release is reported at the stored place of the press, {7, 8}.
    cancel_step(state, 0.5, out);
    EXPECT_EQ(events_of(out), (std::vector<NativeEvent>{ev::Press{{7, 8}, false}}));
    EXPECT_FALSE(state.pending_tap);
    EXPECT_EQ(state.drag_phase, DragPhase::Idle);
    out.clear();
    // Cancelling twice is harmless, since the first call has cleared the pressed state that would
    // produce a release.
    cancel_step(state, 0.6, out);
    EXPECT_TRUE(out.empty()) << "nothing pressed, nothing to release";
}

TEST(GestureRecognisers, TimersFireOnlyWithTheirToken) {
    GestureState state;
    state.pending_tap = GestureState::PendingTap{{4, 4}, 0.0, 2};
    state.pressed = true;
    state.press_position = {9, 9};
    state.long_press_token = 5;
    std::vector<GestureOutput> out;
    // Both requests carry tokens other than the stored 2 and 5. They must leave the state as it
    // is, or the matching requests below would find nothing to fire.
    timer_step(state, {Kind::Tap, 1}, out);
    timer_step(state, {Kind::LongPress, 4}, out);
    EXPECT_TRUE(out.empty()) << "replaced tokens";
    timer_step(state, {Kind::Tap, 2}, out);
    timer_step(state, {Kind::LongPress, 5}, out);
    EXPECT_EQ(events_of(out), (std::vector<NativeEvent>{ev::Tap{{4, 4}}, ev::LongPress{{9, 9}}}));
    EXPECT_TRUE(state.long_press_fired);
    // Zero means that nothing is armed, so the same request could not fire a second time.
    EXPECT_EQ(state.long_press_token, 0u);
    out.clear();
    state.long_press_token = 6;
    state.moved = true;
    timer_step(state, {Kind::LongPress, 6}, out);
    EXPECT_TRUE(out.empty()) << "the press moved too far";
}

// The tests above hold their own table or state. Here the free functions are used, which share one
// table, and they are called inside the loop.
class GestureTableTest : public reactive::testing::LoopTest {};

TEST_F(GestureTableTest, StepsHoldTheTableExclusively) {
    run([](auto&) {
        std::vector<GestureOutput> out;
        with_gesture_state(
            node_a, [](GestureState& state, std::vector<GestureOutput>&) { state.pressed = true; }, out);
        EXPECT_EQ(pressed_nodes(), std::vector<NodeId>{node_a});
        // The inner call asks about another node and still panics: the whole table is held during
        // a step, not just the record being changed. The calls below work again, so the hold ends
        // when the panic leaves the step.
        EXPECT_THROW(with_gesture_state(
                         node_a, [](GestureState&, std::vector<GestureOutput>&) { (void)has_gesture_state(node_b); },
                         out),
                     Panic)
            << "a step may not call back into the table";
        forget_gesture_state(node_a);
        // Forgetting a node that has no record does nothing.
        forget_gesture_state(node_a);
        EXPECT_FALSE(has_gesture_state(node_a));
        EXPECT_TRUE(pressed_nodes().empty());
    });
}

}  // namespace
}  // namespace yat::core
