// The gesture records, their velocity trackers and the recognisers.
#include <gtest/gtest.h>

#include "yat/core/gesture.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace yat::core {
namespace {

const NodeId node_a{1, 5};
const NodeId node_b{1, 6};

std::vector<NativeEvent> events_of(const std::vector<GestureOutput>& out) {
    std::vector<NativeEvent> events;
    for (const auto& o : out) events.push_back(std::get<NativeEvent>(o));
    return events;
}

TEST(GestureRecords, PanVelocityFromDeltas) {
    GestureStates table;
    for (double t : {0.0, 0.05, 0.10}) table.track_pan(1, {10, 0}, t, node_a);
    EXPECT_EQ(table.find(node_a)->pan_translation, (Point{30, 0}));
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Pan), (Point{200, 0}));
    table.track_pan(0, {5, 5}, 1.0, node_a);
    EXPECT_EQ(table.find(node_a)->pan_translation, (Point{5, 5})) << "a new pan starts from its first delta";
}

TEST(GestureRecords, DragVelocityWindows) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, Point>> samples;  // (time, position), phase 1 after the first
        Point velocity;
        std::size_t kept;
    };
    const std::vector<Case> cases = {
        {"one sample: span below 0.001 s", {{0.0, {5, 5}}}, {0, 0}, 1},
        {"0.0005 s apart is too short", {{0.0, {0, 0}}, {0.0005, {10, 0}}}, {0, 0}, 2},
        {"slope over the last 0.1 s", {{0.0, {0, 0}}, {0.05, {0, 0}}, {0.1, {0, 10}}, {0.15, {0, 30}}}, {0, 300}, 4},
        {"exactly 0.2 s older stays", {{0.0, {0, 0}}, {0.2, {0, 0}}}, {0, 0}, 2},
        {"older than 0.2 s goes", {{0.0, {0, 0}}, {0.1, {0, 0}}, {0.2001, {0, 0}}}, {0, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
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
    table.track_drag(2, std::nullopt, 0.05, {10, 0}, node_a);
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Drag), (Point{900, 0}));

    // The next gesture computes its own, also when a report was left before it.
    table.set_native_velocity(GestureKind::Drag, {1, 1}, node_a);
    table.track_drag(0, std::nullopt, 1.0, {0, 0}, node_a);
    table.track_drag(2, std::nullopt, 1.0625, {10, 0}, node_a);
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Drag), (Point{160, 0}));

    // A velocity carried by the end event itself wins; in the middle it waits.
    table.track_drag(0, std::nullopt, 2.0, {0, 0}, node_a);
    table.track_drag(1, Point{50, 50}, 2.0625, {10, 0}, node_a);
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Drag), (Point{160, 0}));
    table.set_native_velocity(GestureKind::Pan, {3, 3}, node_a);
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Pan), (Point{0, 0})) << "pan has its own slot";
}

TEST(GestureRecords, RegistrationFlagsAndQueries) {
    GestureStates table;
    EXPECT_EQ(table.gesture_velocity(node_a, GestureKind::Drag), (Point{0, 0}));
    EXPECT_TRUE(table.keeps_gesture(node_a, GestureKind::Tap));
    EXPECT_FALSE(table.has_gesture_state(node_a)) << "reads create no record";

    table.register_gesture(node_a, GestureKind::Press, false);
    EXPECT_TRUE(table.has_gesture_state(node_a));
    EXPECT_FALSE(table.find(node_a)->press);
    table.register_gesture(node_a, GestureKind::Tap, false);
    EXPECT_TRUE(table.find(node_a)->tap);
    table.register_gesture(node_b, GestureKind::Pinch, true);
    const GestureState& pinch = *table.find(node_b);
    EXPECT_FALSE(pinch.press || pinch.long_press || pinch.double_tap_waits || pinch.touches || pinch.tap ||
                 pinch.double_tap || pinch.drag);

    // A node that registered only press kinds hands taps and drags on.
    table.register_gesture(node_b, GestureKind::Press, true);
    EXPECT_FALSE(table.keeps_gesture(node_b, GestureKind::Tap));
    EXPECT_FALSE(table.keeps_gesture(node_b, GestureKind::Drag));
    table.register_gesture(node_b, GestureKind::DoubleTap, false);
    EXPECT_TRUE(table.keeps_gesture(node_b, GestureKind::Tap));
}

TEST(GestureRecognisers, PressPairsDownWithUp) {
    GestureState state;
    std::vector<GestureOutput> out;
    press_step(state, {1, 1}, false, 0.0, out);
    EXPECT_TRUE(out.empty()) << "a lone press-up is not passed on";
    press_step(state, {2, 3}, true, 0.1, out);
    press_step(state, {4, 4}, false, 0.2, out);
    EXPECT_EQ(events_of(out), (std::vector<NativeEvent>{ev::Press{{2, 3}, true}, ev::Press{{4, 4}, false}}));
    EXPECT_EQ(state.last_release_time, 0.2);
    EXPECT_FALSE(state.pressed);
}

TEST(GestureRecognisers, TapSuppressedOnceAfterALongPress) {
    GestureState state;
    std::vector<GestureOutput> out;
    state.pressed = true;
    state.long_press_fired = true;
    press_step(state, {0, 0}, false, 1.0, out);
    out.clear();
    tap_step(state, {0, 0}, 1.2, out);
    EXPECT_TRUE(out.empty());
    tap_step(state, {0, 0}, 1.25, out);
    EXPECT_EQ(events_of(out), (std::vector<NativeEvent>{ev::Tap{{0, 0}}})) << "the suppression is used up";
}

TEST(GestureRecognisers, DragOnAnAxis) {
    struct Case {
        const char* name;
        std::uint8_t axis;
        std::vector<ev::Drag> input;
        std::vector<NativeEvent> expected;
    };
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
        for (const auto& drag : c.input) drag_step(state, drag, out);
        EXPECT_EQ(events_of(out), c.expected);
        EXPECT_EQ(state.drag_phase, DragPhase::Idle) << "every case ends its gesture";
    }
}

TEST(GestureRecognisers, CancelEndsThePressAndForgetsTheRest) {
    GestureState state;
    std::vector<GestureOutput> out;
    press_step(state, {7, 8}, true, 0.0, out);
    state.pending_tap = GestureState::PendingTap{{1, 1}, 0.0, 3};
    state.drag_phase = DragPhase::Pending;
    out.clear();
    cancel_step(state, 0.5, out);
    EXPECT_EQ(events_of(out), (std::vector<NativeEvent>{ev::Press{{7, 8}, false}}));
    EXPECT_FALSE(state.pending_tap);
    EXPECT_EQ(state.drag_phase, DragPhase::Idle);
    out.clear();
    cancel_step(state, 0.6, out);
    EXPECT_TRUE(out.empty()) << "nothing pressed, nothing to release";
}

TEST(GestureRecognisers, TimersFireOnlyWithTheirToken) {
    using Kind = GestureTimerRequest::Kind;
    GestureState state;
    state.pending_tap = GestureState::PendingTap{{4, 4}, 0.0, 2};
    state.pressed = true;
    state.press_position = {9, 9};
    state.long_press_token = 5;
    std::vector<GestureOutput> out;
    timer_step(state, {Kind::Tap, 1}, out);
    timer_step(state, {Kind::LongPress, 4}, out);
    EXPECT_TRUE(out.empty()) << "replaced tokens";
    timer_step(state, {Kind::Tap, 2}, out);
    timer_step(state, {Kind::LongPress, 5}, out);
    EXPECT_EQ(events_of(out), (std::vector<NativeEvent>{ev::Tap{{4, 4}}, ev::LongPress{{9, 9}}}));
    EXPECT_TRUE(state.long_press_fired);
    EXPECT_EQ(state.long_press_token, 0u);
    out.clear();
    state.long_press_token = 6;
    state.moved = true;
    timer_step(state, {Kind::LongPress, 6}, out);
    EXPECT_TRUE(out.empty()) << "the press moved too far";
}

class GestureTableTest : public reactive::testing::LoopTest {};

TEST_F(GestureTableTest, StepsHoldTheTableExclusively) {
    run([](auto&) {
        std::vector<GestureOutput> out;
        with_gesture_state(
            node_a, [](GestureState& state, std::vector<GestureOutput>&) { state.pressed = true; }, out);
        EXPECT_EQ(pressed_nodes(), std::vector<NodeId>{node_a});
        EXPECT_THROW(with_gesture_state(
                         node_a, [](GestureState&, std::vector<GestureOutput>&) { (void)has_gesture_state(node_b); },
                         out),
                     Panic)
            << "a step may not call back into the table";
        forget_gesture_state(node_a);
        forget_gesture_state(node_a);
        EXPECT_FALSE(has_gesture_state(node_a));
        EXPECT_TRUE(pressed_nodes().empty());
    });
}

}  // namespace
}  // namespace yat::core
