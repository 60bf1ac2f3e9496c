// Gestures from the fake backend through the dispatcher's gesture stage to the
// handlers of the real tree's nodes.
#include <gtest/gtest.h>

#include "yat/core/gesture/gesture.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree_access/tree_operations.hpp"

namespace yat::core {
namespace {

using testing::TreeFixture;

// Records what a node's handlers receive.
struct Heard {
    // Kept in arrival order, so comparing the whole vector checks order, count and content at
    // once.
    std::vector<NativeEvent> events;
    // The handler captures this, so a Heard must stay in place and outlive every delivery to the
    // node it watches. The node argument is ignored: events from two watched nodes would mix in
    // one list, which is why each test uses one Heard per node.
    void watch(TreeHost& tree, NodeId node) {
        tree.add_event_handler(node, std::make_shared<const EventHandlerFn>(
                                         [this](NodeId, const NativeEvent& event) { events.push_back(event); }));
    }
};

class GestureStageTest : public TreeFixture {
public:
    // Goes through tree, so each test calls make_tree before asking for the root.
    NodeId root() { return tree->main_root(); }
};

YAT_CORE_TEST(GestureStageTest, TapsFollowRoutesToTheRegisteredNode) {
    self.make_tree();
    NodeId outer = self.child(self.root(), "outer");
    NodeId inner = self.child(outer, "inner");
    NodeId plain = self.child(self.root(), "plain");
    self.tree->enable_gesture(outer, GestureKind::Tap);
    // Input that lands on inner is now handed to outer, so a tap emitted on inner reaches at_outer
    // and leaves at_inner empty. The point arrives as it was emitted, {1, 2}.
    self.tree->route_input_to(inner, outer);
    Heard at_outer, at_inner, at_plain;
    at_outer.watch(*self.tree, outer);
    at_inner.watch(*self.tree, inner);
    at_plain.watch(*self.tree, plain);

    self.fake->emit(inner, ev::Tap{{1, 2}});
    EXPECT_EQ(at_outer.events, (std::vector<NativeEvent>{ev::Tap{{1, 2}}}));
    EXPECT_TRUE(at_inner.events.empty());

    // plain registered no gesture at all, yet its handler still gets the tap. The lookup and the
    // delivery must not create a gesture record on the way.
    self.fake->emit(plain, ev::Tap{{3, 4}});
    EXPECT_EQ(at_plain.events, (std::vector<NativeEvent>{ev::Tap{{3, 4}}})) << "delivered once";
    EXPECT_FALSE(has_gesture_state(plain)) << "a plain tap makes no record";
}

YAT_CORE_TEST(GestureStageTest, PressUpNeedsItsPressDown) {
    self.make_tree();
    NodeId button = self.child(self.root(), "button");
    Heard heard;
    heard.watch(*self.tree, button);
    // No press-down came first, so this release is dropped. The node's record is created all the
    // same, because the stage needs somewhere to keep the pressed state.
    self.fake->emit(button, ev::Press{{5, 5}, false});
    EXPECT_TRUE(heard.events.empty());
    EXPECT_TRUE(has_gesture_state(button)) << "a press makes the record of its target";
    self.fake->emit(button, ev::Press{{5, 5}, true});
    self.fake->emit(button, ev::Press{{6, 6}, false});
    EXPECT_EQ(heard.events, (std::vector<NativeEvent>{ev::Press{{5, 5}, true}, ev::Press{{6, 6}, false}}));
}

YAT_CORE_TEST(GestureStageTest, DragsWaitForTheirAxis) {
    self.make_tree();
    NodeId slider = self.child(self.root(), "slider");
    self.tree->enable_gesture(slider, GestureKind::Drag);
    // Axis 0 is horizontal. The axis decision needs a few units of movement, so a drag on this
    // node is first held back as a candidate.
    set_drag_axis(slider, 0);
    Heard heard;
    heard.watch(*self.tree, slider);

    self.fake->emit(slider, ev::Drag{{10, 10}, {1, 1}, 0});
    EXPECT_TRUE(heard.events.empty()) << "a candidate";
    // The translation {4, 1} is past the 3 unit threshold and mostly horizontal, so the drag is
    // accepted. The held start event is delivered first and then this one, so the handler still
    // sees phases 0, 1, 2 in order.
    self.fake->emit(slider, ev::Drag{{13, 10}, {4, 1}, 1});
    self.fake->emit(slider, ev::Drag{{14, 10}, {5, 1}, 2});
    EXPECT_EQ(heard.events, (std::vector<NativeEvent>{ev::Drag{{10, 10}, {1, 1}, 0}, ev::Drag{{13, 10}, {4, 1}, 1},
                                                      ev::Drag{{14, 10}, {5, 1}, 2}}));

    heard.events.clear();
    self.fake->emit(slider, ev::Drag{{0, 0}, {0, 0}, 0});
    // {1, 5} is past the threshold but mostly vertical, which rejects the drag. The next move, {9,
    // 5}, would pass as horizontal on its own; it stays silent because a rejection holds until the
    // gesture ends.
    self.fake->emit(slider, ev::Drag{{1, 5}, {1, 5}, 1});
    self.fake->emit(slider, ev::Drag{{9, 5}, {9, 5}, 1});
    self.fake->emit(slider, ev::Drag{{9, 5}, {9, 5}, 2});
    EXPECT_TRUE(heard.events.empty()) << "a mostly vertical drag is rejected whole";
}

YAT_CORE_TEST(GestureStageTest, DisablingCancelsAPressInProgress) {
    self.make_tree();
    NodeId container = self.child(self.root(), "layout", false);
    NodeId button = self.child(container, "yat.button");
    NodeId other = self.child(self.root(), "other");
    Heard heard;
    heard.watch(*self.tree, button);
    self.fake->emit(button, ev::Press{{7, 8}, true});
    // A second press outside the container, there to show that the cancel picks its targets by
    // ancestry and does not release every pressed node.
    self.fake->emit(other, ev::Press{{1, 1}, true});
    std::vector<GestureOutput> out;
    // Puts the drag phase straight into the record, so that the cancel has something to reset
    // without a real drag having to be emitted.
    with_gesture_state(
        button, [](GestureState& s, std::vector<GestureOutput>&) { s.drag_phase = DragPhase::Pending; }, out);

    // The call names the container, while the press is on its child. The cancel has to look at all
    // pressed nodes and find those inside the disabled subtree. The handler then gets a release at
    // {7, 8}, the place of the press, so a pressed look can be undone.
    set_disabled(container, false);
    EXPECT_EQ(heard.events, (std::vector<NativeEvent>{ev::Press{{7, 8}, true}, ev::Press{{7, 8}, false}}));
    EXPECT_TRUE(pressed_nodes() == std::vector<NodeId>{other}) << "only disabled nodes are cancelled";
    with_gesture_state(
        button, [](GestureState& s, std::vector<GestureOutput>&) { EXPECT_EQ(s.drag_phase, DragPhase::Idle); }, out);

    // The platform still sends its own release later. The cancel has already cleared the pressed
    // state, so this one is an unpaired release and is dropped; otherwise the handler would hear
    // two releases for one press.
    self.fake->emit(button, ev::Press{{7, 8}, false});
    EXPECT_EQ(heard.events.size(), 2u) << "the release after the cancel has no press left";
}

YAT_CORE_TEST(GestureStageTest, PanVelocityOnTheVirtualClock) {
    self.make_tree();
    NodeId surface = self.child(self.root(), "surface");
    Heard heard;
    heard.watch(*self.tree, surface);
    // Pans of 10 units come at 0, 50 and 100 ms. The running translation goes 10, 20, 30, so the
    // velocity is (30 - 10) / 0.1 s = 200 units per second. The first delta only sets the starting
    // point.
    for (int i = 0; i < 3; ++i) {
        if (i) loop.advance(50);
        self.fake->emit(surface, ev::Pan{{10, 0}, {0, 0}, 1});
    }
    EXPECT_EQ(heard.events.size(), 3u) << "pans are delivered unchanged";
    Point velocity = gesture_velocity(surface, GestureKind::Pan);
    EXPECT_NEAR(velocity.x, 200.0, 1e-6);
    EXPECT_EQ(velocity.y, 0.0);
}

YAT_CORE_TEST(GestureStageTest, NativeVelocityIsUsedOnce) {
    self.make_tree();
    NodeId list = self.child(self.root(), "list");
    self.tree->enable_gesture(list, GestureKind::Drag);
    Heard heard;
    heard.watch(*self.tree, list);
    auto drag = [&](bool report) {
        // Both runs move 10 units in 50 ms, which computes to 200. A result of 900 can therefore
        // come only from the report, and 200 in the second run shows that the report did not carry
        // over.
        self.fake->emit(list, ev::Drag{{0, 0}, {0, 0}, 0});
        loop.advance(50);
        // The report has to come before the phase 2 event, since the end of the drag is where it
        // is taken up.
        if (report) self.fake->emit(list, ev::GestureVelocity{{900, 0}, 5});
        self.fake->emit(list, ev::Drag{{10, 0}, {10, 0}, 2});
        return gesture_velocity(list, GestureKind::Drag);
    };
    EXPECT_EQ(drag(true).x, 900.0);
    EXPECT_NEAR(drag(false).x, 200.0, 1e-6);
    EXPECT_EQ(heard.events.size(), 4u) << "velocity reports are not delivered";
}

YAT_CORE_TEST(GestureStageTest, TimerTasksFireWithTheirToken) {
    self.make_tree();
    NodeId node = self.child(self.root(), "target");
    NodeId doomed = self.child(self.root(), "doomed");
    Heard heard, heard_doomed;
    heard.watch(*self.tree, node);
    heard_doomed.watch(*self.tree, doomed);
    std::vector<GestureOutput> out;
    // Plants a held-back tap at {4, 4} with a chosen token, in place of a real first tap, so that
    // the tokens of the timers below can be matched or mismatched at will.
    auto hold_tap = [&](NodeId n, std::uint64_t token) {
        with_gesture_state(
            n, [&](GestureState& s, std::vector<GestureOutput>&) { s.pending_tap = {{4, 4}, 0.0, token}; }, out);
    };
    hold_tap(node, 7);
    // Both nodes use token 7: a token is compared within its own node's record and need not be
    // unique across nodes.
    hold_tap(doomed, 7);
    // Token 6 is not the one in the record, as if a later tap had replaced it. Its timer runs out
    // together with the valid one and must do nothing, or the tap would arrive twice.
    spawn_gesture_timer(node, {GestureTimerRequest::Kind::Tap, 6});
    spawn_gesture_timer(node, {GestureTimerRequest::Kind::Tap, 7});
    spawn_gesture_timer(doomed, {GestureTimerRequest::Kind::Tap, 7});
    // The node goes away while its timer is still running. The timer must then find no record, and
    // must not create one again.
    self.tree->remove_node(doomed);
    // A held tap waits 300 ms, so one millisecond earlier nothing may have been delivered.
    loop.advance(299);
    EXPECT_TRUE(heard.events.empty());
    loop.advance(1);
    EXPECT_EQ(heard.events, (std::vector<NativeEvent>{ev::Tap{{4, 4}}})) << "only the current token fires";
    EXPECT_TRUE(heard_doomed.events.empty());
    EXPECT_FALSE(has_gesture_state(doomed)) << "destroying the node dropped its record";
}

YAT_CORE_TEST(GestureStageTest, TimersDeliverLongPressesAndHeldBackTaps) {
    self.make_tree();
    NodeId photo = self.child(self.root(), "photo");
    self.tree->enable_gesture(photo, GestureKind::Tap);
    register_gesture(photo, GestureKind::LongPress, true);
    // With a double tap registered this way the single tap is held back for 300 ms, as the last
    // part of this test shows.
    register_gesture(photo, GestureKind::DoubleTap, true);
    Heard heard;
    heard.watch(*self.tree, photo);

    self.fake->emit(photo, ev::Press{{3, 3}, true});
    // The long press comes at 500 ms; at 499 the handler has heard just the press.
    loop.advance(499);
    EXPECT_EQ(heard.events, (std::vector<NativeEvent>{ev::Press{{3, 3}, true}}));
    loop.advance(1);
    self.fake->emit(photo, ev::Press{{4, 4}, false});
    self.fake->emit(photo, ev::Tap{{4, 4}});
    // Runs well past the 300 ms wait, so a tap that was merely held back and not swallowed would
    // show up here.
    loop.advance(1000);
    EXPECT_EQ(heard.events,
              (std::vector<NativeEvent>{ev::Press{{3, 3}, true}, ev::LongPress{{3, 3}}, ev::Press{{4, 4}, false}}))
        << "the tap that ends a long press is swallowed";

    heard.events.clear();
    self.fake->emit(photo, ev::Tap{{5, 5}});
    loop.advance(100);
    // 100 ms after the first tap, so the two form a double tap, reported at the second position.
    // The first tap's timer still runs out during the next advance, but finds nothing pending.
    self.fake->emit(photo, ev::Tap{{6, 6}});
    loop.advance(1000);
    EXPECT_EQ(heard.events, (std::vector<NativeEvent>{ev::DoubleTap{{6, 6}}})) << "the first tap's timer is void";

    heard.events.clear();
    self.fake->emit(photo, ev::Tap{{7, 7}});
    loop.advance(299);
    EXPECT_TRUE(heard.events.empty());
    loop.advance(1);
    EXPECT_EQ(heard.events, (std::vector<NativeEvent>{ev::Tap{{7, 7}}}));
}

// A knob that only reports presses lets taps and drags go on to the card that
// handles them, in the card's coordinates; the drag ends on the card as fast as
// the platform said it ended on the knob.
YAT_CORE_TEST(GestureStageTest, UnkeptTapsAndDragsGoToTheAncestor) {
    self.make_tree(800, 600, true);
    NodeId card = self.child(self.root(), "card");
    NodeId knob = self.child(card, "knob");
    self.tree->enable_gesture(card, GestureKind::Tap);
    self.tree->enable_gesture(card, GestureKind::Drag);
    // Registering Press and nothing else means the knob does not keep taps or drags, which sends
    // them on to an ancestor that does.
    register_gesture(knob, GestureKind::Press, true);
    // The knob's place in the card, without a layout pass.
    self.recording->answers.frame_in_ancestor = [](NodeId, NodeId) -> std::optional<Point> { return Point{100, 50}; };
    Heard at_card, at_knob;
    at_card.watch(*self.tree, card);
    at_knob.watch(*self.tree, knob);

    // One tap becomes two deliveries: the knob gets a press pair in its own coordinates, the card
    // gets the tap at {1, 2} + {100, 50} = {101, 52}.
    self.fake->emit(knob, ev::Tap{{1, 2}});
    EXPECT_EQ(at_knob.events, (std::vector<NativeEvent>{ev::Press{{1, 2}, true}, ev::Press{{1, 2}, false}}));
    EXPECT_EQ(at_card.events, (std::vector<NativeEvent>{ev::Tap{{101, 52}}}));

    at_knob.events.clear();
    at_card.events.clear();
    self.fake->emit(knob, ev::Drag{{10, 10}, {0, 0}, 0});
    loop.advance(50);
    // The report names the knob, but the drag is recorded on the card, so the velocity must follow
    // it there. Computed from the movement it would be 10 / 0.05 s = 200, so 900 proves that the
    // report was passed on.
    self.fake->emit(knob, ev::GestureVelocity{{900, 0}, 5});
    self.fake->emit(knob, ev::Drag{{20, 10}, {10, 0}, 2});
    EXPECT_EQ(at_knob.events, (std::vector<NativeEvent>{ev::Press{{10, 10}, true}, ev::Press{{20, 10}, false}}));
    // Positions are shifted by {100, 50}, from {10, 10} to {110, 60}. The translation is a
    // difference between two points and stays {10, 0}.
    EXPECT_EQ(at_card.events,
              (std::vector<NativeEvent>{ev::Drag{{110, 60}, {0, 0}, 0}, ev::Drag{{120, 60}, {10, 0}, 2}}));
    EXPECT_EQ(gesture_velocity(card, GestureKind::Drag), (Point{900, 0}));

    // A node that keeps its gestures asks no ancestor.
    at_card.events.clear();
    // The knob's gestures above did look for an ancestor; clearing the calls makes the count below
    // cover this one tap.
    self.recording->clear_calls();
    self.fake->emit(card, ev::Tap{{1, 1}});
    EXPECT_EQ(at_card.events, (std::vector<NativeEvent>{ev::Tap{{1, 1}}}));
    EXPECT_EQ(self.recording->count(TreeOp::ancestor_gesture), 0u);
}

}  // namespace
}  // namespace yat::core
