// The tree's layout pass over the fake backend: frames in native coordinates, the
// 0.25 tolerance, measure caches and layout boundaries, native releases; and the
// props updates, node values and transitions that reach the native controls.

#include <gtest/gtest.h>

#include "yat/core/appearance/motion.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/tree_operations.hpp"


namespace yat::core {
namespace {

using testing::TreeFixture;

// Measures to a fixed size, counting its measurements and placings, and places its children at
// the rectangles in `rects` (shared, so a test can move them).
class ScriptedLayout final : public Layout {
public:
    // With no `rects` the layout places nothing, so nodes below it get neither a measurement nor a
    // slot from it.
    explicit ScriptedLayout(Size size, std::shared_ptr<std::vector<Rect>> rects = {})
        : size_(size), rects_(std::move(rects)) {}
    Size measure(LayoutChildren&, std::span<const NodeId>, Proposal) const override {
        ++measures;
        return size_;
    }
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect) const override {
        ++places;
        // Stops at the shorter of the two lists and also copes with a null `rects`. Children
        // beyond the last rectangle are left unplaced.
        for (std::size_t i = 0; rects_ && i < children.size() && i < rects_->size(); ++i)
            cx.place_child(children[i], (*rects_)[i]);
    }
    // The counters are mutable because `measure` and `place` are const in the Layout interface.
    // Tests reset them or compare against an earlier reading.
    mutable int measures = 0;
    mutable int places = 0;

private:
    Size size_;
    std::shared_ptr<std::vector<Rect>> rects_;
};

class TreeLayoutTest : public TreeFixture {
public:
    // The node comes back detached, with empty props and default layout params. The caller has to
    // append it to a parent before a pass can reach it. `boundary` makes it a layout boundary,
    // where invalidation coming from below stops.
    NodeId make(std::string_view kind, std::shared_ptr<Layout> layout, bool native, bool boundary = false) {
        return tree->create_node(kind, PropsRef(), std::move(layout), LayoutParams{}, native, boundary, ScopeKey{});
    }
    // A group without a native view at (10, 20) under the root, placing one native
    // leaf at `rects[0]`.
    struct Setup {
        NodeId group, leaf;
        // Shared with the group's layout, so writing to it changes what the next placing does. The
        // tree is not told of such a write, so a test must also mark the group.
        std::shared_ptr<std::vector<Rect>> rects;
    };
    Setup group_with_leaf(std::string_view leaf_kind = "yat.label") {
        Setup s;
        s.rects = std::make_shared<std::vector<Rect>>(std::vector{Rect{5, 7, 30, 10}});
        s.group = make("yat.layout", std::make_shared<ScriptedLayout>(Size{100, 100}, s.rects), false);
        tree->append_child(tree->main_root(), s.group);
        s.leaf = make(leaf_kind, std::make_shared<ScriptedLayout>(Size{30, 10}), true);
        tree->append_child(s.group, s.leaf);
        return s;
    }
};

TEST_F(TreeLayoutTest, FramesInNativeCoordinatesWithAQuarterUnitTolerance) {
    run([&](auto&) {
        make_tree();
        Setup s = group_with_leaf();
        tree->layout_if_needed();
        // The root's column puts the group at (0, 0); the group has no view, so the
        // leaf's frame is in the root's coordinates.
        EXPECT_EQ(tree->frame(s.leaf), (Rect{5, 7, 30, 10}));
        // Two nodes were placed under the root, but only the leaf has a native view, so a single
        // frame reaches the backend.
        EXPECT_EQ(fake->count(BackendOp::set_frame), 1u);
        fake->clear_calls();
        tree->layout_if_needed();
        EXPECT_EQ(fake->count(BackendOp::set_frame), 0u) << "a second pass right after does nothing";

        struct Case {
            double dx;
            bool pushed;
        };
        // Each case first settles the leaf at x = 50 and then moves it by `dx`, so the cases do
        // not add up. A move of exactly 0.25 is still within the tolerance. Only a larger one,
        // such as 50 to 50.3, is sent to the backend.
        for (auto [dx, pushed] : {Case{0.2, false}, Case{0.25, false}, Case{0.3, true}}) {
            (*s.rects)[0].x = 50;
            tree->mark_needs_layout(s.group);
            tree->layout_if_needed();
            (*s.rects)[0].x = 50 + dx;
            tree->mark_needs_layout(s.group);
            // Cleared after the pass that settles the leaf at 50, so that the push of that frame
            // is not counted.
            fake->clear_calls();
            tree->layout_if_needed();
            EXPECT_EQ(fake->count(BackendOp::set_frame), pushed ? 1u : 0u) << "moved by " << dx;
        }
    });
}

TEST_F(TreeLayoutTest, MeasureCacheHoldsFourProposalsAndBoundariesKeepCachesAbove) {
    run([&](auto&) {
        make_tree();
        // These layouts have no rectangles and ignore their children when measuring. The inner
        // node is therefore measured only when the probe below asks for it, which keeps its
        // counter exact.
        auto outer_layout = std::make_shared<ScriptedLayout>(Size{10, 10});
        auto inner_layout = std::make_shared<ScriptedLayout>(Size{10, 10});
        const NodeId outer = make("yat.layout", outer_layout, false);
        const NodeId boundary = make("yat.layout", std::make_shared<ScriptedLayout>(Size{10, 10}), false, true);
        const NodeId inner = make("yat.layout", inner_layout, false);
        tree->append_child(tree->main_root(), outer);
        tree->append_child(outer, boundary);
        tree->append_child(boundary, inner);
        tree->layout_if_needed();

        // Through the layout context: measure the inner node at five proposals.
        class Probe final : public Layout {
        public:
            // The node to measure need not be a child of the probe: here it sits under the
            // boundary in another branch of the tree.
            NodeId child;
            std::vector<Proposal> proposals;
            Size measure(LayoutChildren& cx, std::span<const NodeId>, Proposal) const override {
                // Going through the layout context consults the child's measure cache, so the
                // child's own `measure` runs only for a proposal that is not cached.
                for (const auto& p : proposals) cx.measure_child(child, p);
                return {};
            }
            void place(LayoutChildren&, std::span<const NodeId>, Rect) const override {}
        };
        auto probe = std::make_shared<Probe>();
        probe->child = inner;
        const NodeId prober = make("yat.layout", probe, false);
        tree->append_child(tree->main_root(), prober);
        // Runs one pass with the given proposals and returns how many of them missed the inner
        // node's cache. Only the prober is marked. Marking the inner node would clear the very
        // cache under test.
        auto measure_at = [&](std::vector<Proposal> proposals) {
            probe->proposals = std::move(proposals);
            inner_layout->measures = 0;
            tree->mark_needs_layout(prober);
            tree->layout_if_needed();
            return inner_layout->measures;
        };
        std::vector<Proposal> four{{1.0, 1.0}, {2.0, 1.0}, {3.0, 1.0}, {std::nullopt, std::nullopt}};
        EXPECT_EQ(measure_at(four), 4);
        EXPECT_EQ(measure_at(four), 0) << "all four cached";
        // 1.04 and 1.0 both give the key 10 in tenths, so the entry stored for {1.0, 1.0} answers.
        EXPECT_EQ(measure_at({{1.04, 1.0}}), 0) << "keys are tenths";
        EXPECT_EQ(measure_at({{5.0, 5.0}}), 1) << "a fifth proposal";
        // {5.0, 5.0} is found, as the one entry stored after the emptying, while {1.0, 1.0} has to
        // be measured again. That makes one miss out of two.
        EXPECT_EQ(measure_at({{5.0, 5.0}, {1.0, 1.0}}), 1) << "the cache was emptied for the fifth";

        // Invalidation from the inner node stops clearing at the boundary.
        outer_layout->measures = 0;
        // The mark travels up from the inner node to the boundary. A pass still runs, but the
        // outer node's cached size answers for it, so its counter stays at the 0 set above.
        tree->mark_needs_layout(inner);
        tree->layout_if_needed();
        EXPECT_EQ(outer_layout->measures, 0) << "above the boundary the cache stays";
    });
}

TEST_F(TreeLayoutTest, StaleMarksAndUnchangedWindowSizesAndReleases) {
    run([&](auto&) {
        make_tree();
        Setup s = group_with_leaf();
        tree->layout_if_needed();
        // The handle is read before the removal, because the node can no longer be looked up
        // afterwards, while the fake backend can still be asked about the view.
        const NativeHandle leaf_view = view_of(s.leaf);
        tree->remove_node(s.group);
        EXPECT_EQ(fake->view_at(leaf_view).released, false) << "released at the end of the next pass";
        fake->clear_calls();
        // Removing the group took the leaf with it, so this id names no live node. The mark still
        // brings about the pass that carries out the waiting release.
        tree->mark_needs_layout(s.leaf);  // stale: still a pass
        tree->layout_if_needed();
        // One hook call is expected, with the leaf's kind and view. The group had no native view,
        // so there is nothing to release for it.
        EXPECT_EQ(fake->args_of(BackendOp::run_release_hook), (std::vector<std::string>{fmt::format("\"yat.label\", {}", leaf_view)}));
        EXPECT_TRUE(fake->view_at(leaf_view).released);

        // A native node whose kind makes the tree leave its view alone: it is removed like the
        // leaf above, yet the pass must not release the view.
        const NodeId cell = make("yat.list_cell", nullptr, true);
        tree->append_child(tree->main_root(), cell);
        tree->remove_node(cell);
        fake->clear_calls();
        tree->layout_if_needed();
        EXPECT_EQ(fake->count(BackendOp::release_view), 0u) << "row cells' views belong to their list";

        // Records a known size first and lets its pass finish, so the repeated call below has
        // something equal to compare with.
        tree->set_main_window_size(800, 600);
        tree->layout_if_needed();
        fake->clear_calls();
        tree->set_main_window_size(800, 600);
        tree->layout_if_needed();
        EXPECT_TRUE(fake->calls().empty()) << "the recorded size marks nothing";
        tree->set_main_window_size(900, 600);
        tree->layout_if_needed();
        EXPECT_EQ(tree->frame(tree->main_root())->width, 900.0);
    });
}

TEST_F(TreeLayoutTest, ACanvasHearsItsNewSize) {
    run([&](auto& loop) {
        make_tree();
        Setup s = group_with_leaf("yat.canvas");
        std::vector<Size> sizes;
        // Attached before the first pass, since the change from no size to 30 by 10 is itself
        // reported and would otherwise be missed.
        attach_event_handler(s.leaf, [&](NodeId, NativeEvent event) {
            if (auto* resized = std::get_if<ev::Resized>(&event)) sizes.push_back(resized->size);
        });
        relayout();
        (*s.rects)[0].width = 40;
        tree->mark_needs_layout(s.group);
        relayout();
        tree->mark_needs_layout(s.group);
        relayout();  // unchanged: no event
        // Drains the loop before the check, so that events still queued there have reached the
        // handler.
        loop.run_pending();
        EXPECT_EQ(sizes, (std::vector<Size>{{30, 10}, {40, 10}}));
    });
}

// ---- Props --------------------------------------------------------------------------------

TEST_F(TreeLayoutTest, EnabledUpdatesInsideADisabledSubtreeStayDisabledNatively) {
    run([&](auto&) {
        make_tree();
        const NodeId container = child(tree->main_root(), "yat.container", false);
        const NodeId toggle = child(container, "yat.toggle");
        tree->update_props(toggle, BoxedProps::make(TogglePatch(toggle_patch::Enabled{true})), false);
        EXPECT_EQ(fake->view_at(view_of(toggle)).enabled, true) << "no disabled set: unchanged";

        // The flag passed to `set_disabled` reads as the enabled state: false disables the subtree
        // and true lifts that again.
        tree->set_disabled(container, false);
        // The patch says enabled, but the control must stay off while an ancestor is disabled. The
        // node still remembers the true it was sent, which is what shows once the container is
        // enabled again.
        tree->update_props(toggle, BoxedProps::make(TogglePatch(toggle_patch::Enabled{true})), false);
        EXPECT_EQ(fake->view_at(view_of(toggle)).enabled, false);
        EXPECT_TRUE(tree->automation_snapshot(toggle) && !tree->automation_snapshot(toggle)->enabled)
            << "the snapshot reports the subtree";
        tree->set_disabled(container, true);
        EXPECT_TRUE(tree->automation_snapshot(toggle)->enabled) << "the node kept the piece's own flag";
    });
}

TEST_F(TreeLayoutTest, MirrorRowsOfTheKinds) {
    run([&](auto&) {
        make_tree();
        const NodeId picker = child(tree->main_root(), "yat.picker");
        // The last argument is false because these patches are checked for their mirrored values
        // alone. Passing true would also mark the node for layout.
        auto send = [&](NodeId node, auto patch) { tree->update_props(node, BoxedProps::make(patch), false); };
        // Takes a fresh snapshot at each call, so a value read after a `send` reflects that patch.
        // The node must be live, since the result is dereferenced unchecked.
        auto state = [&](NodeId node) { return *tree->automation_snapshot(node); };
        send(picker, PickerPatch(picker_patch::Options{{"A", "B", "C"}}));
        send(picker, PickerPatch(picker_patch::Selected{1}));
        EXPECT_EQ(state(picker).index_value, 1u);
        EXPECT_EQ(state(picker).value, 1.0);
        EXPECT_EQ(state(picker).text, "B");
        // New options keep the selected index and look its text up again: index 1 was "B" and is
        // now "E".
        send(picker, PickerPatch(picker_patch::Options{{"D", "E"}}));
        EXPECT_EQ(state(picker).index_value, 1u);
        EXPECT_EQ(state(picker).text, "E");
        // Index 5 lies beyond the two options. The selection is accepted and its text becomes
        // empty.
        send(picker, PickerPatch(picker_patch::Selected{5}));
        EXPECT_EQ(state(picker).text, "");

        const NodeId progress = child(tree->main_root(), "yat.progress");
        send(progress, ProgressPatch(progress_patch::Value{0.4}));
        EXPECT_EQ(std::pair(state(progress).state, state(progress).value), std::pair(false, 0.4));
        // For a progress node `state` mirrors whether it is indeterminate. Switching to that also
        // resets the value, here from 0.4 to 0.
        send(progress, ProgressPatch(progress_patch::Indeterminate{}));
        EXPECT_EQ(std::pair(state(progress).state, state(progress).value), std::pair(true, 0.0));
        send(progress, ProgressPatch(progress_patch::Active{false}));
        EXPECT_EQ(state(progress).state, true) << "activity mirrors nothing";

        const NodeId button = child(tree->main_root(), "yat.button");
        send(button, ButtonPatch(button_patch::Title{"Save"}));
        send(button, ButtonPatch(button_patch::Prominent{true}));
        send(button, ButtonPatch(button_patch::Enabled{false}));
        EXPECT_EQ(std::tuple(state(button).text, state(button).state, state(button).enabled),
                  std::tuple(std::string("Save"), true, false));

        const NodeId nav = child(tree->main_root(), "yat.nav_menu");
        send(nav, NavMenuPatch(nav_menu_patch::Selection{std::nullopt}));
        // No selection is mirrored as an index with all 64 bits set and as the value -1.0, so the
        // number is not simply the index converted to a double.
        EXPECT_EQ(std::pair(state(nav).index_value, state(nav).value), std::pair(std::optional(~std::uint64_t{0}), -1.0));
        // Reaches the same mirrored index and value as a Selection patch, without going through
        // `update_props`.
        tree->set_optional_u64(nav, 3);
        EXPECT_EQ(std::pair(state(nav).index_value, state(nav).value), std::pair(std::optional(std::uint64_t{3}), 3.0));
        tree->set_optional_u64(nav, std::nullopt);
        EXPECT_EQ(state(nav).value, -1.0);

        const NodeId label = child(tree->main_root(), "yat.label");
        send(label, LabelPatch(label_patch::StyledText{"**hi**", {}}));
        // The text is mirrored as it was sent, with its markers left in.
        EXPECT_EQ(state(label).text, "**hi**");
    });
}

TEST_F(TreeLayoutTest, LayoutMarksTransitionsAndLayoutBits) {
    run([&](auto&) {
        make_tree();
        Setup s = group_with_leaf();
        tree->layout_if_needed();
        // Empty props with the layout flag set: there is nothing to apply, so what remains of the
        // call is the mark.
        tree->update_props(s.group, BoxedProps(), true);
        EXPECT_TRUE(TreeInspector::layout_dirty(*as_tree(*tree))) << "a node without a view still marks";
        tree->layout_if_needed();
        tree->remove_node(s.group);
        // Uses up the mark left by the removal, so that the check below sees only what the stale
        // update does.
        tree->layout_if_needed();
        tree->update_props(s.leaf, BoxedProps(), true);
        EXPECT_FALSE(TreeInspector::layout_dirty(*as_tree(*tree))) << "a stale node marks nothing";

        // Transitions: the nearest one upward animates a node's native changes.
        std::vector<std::optional<Transition>> seen;
        // Records the transition handed over with each native update. An empty entry means the
        // change is applied without one, and the order of `seen` follows the three label updates
        // below.
        fake->answers.update_native = [&](NativeHandle, std::string_view, const BoxedProps&,
                                          std::optional<Transition> t) { seen.push_back(t); };
        Setup t = group_with_leaf();
        Transition fade;
        // The two durations differ so that an entry in `seen` tells where it came from: 250 from
        // the group, 90 from the ambient transition.
        fade.duration_ms = 250;
        Transition ambient;
        ambient.duration_ms = 90;
        // Set on the group, which has no view of its own. The leaf finds it by looking upward from
        // itself.
        tree->set_transition(t.group, fade);
        tree->update_props(t.leaf, BoxedProps::make(LabelPatch(label_patch::Text{"a"})), false);
        set_ambient_transition(ambient);
        tree->update_props(t.leaf, BoxedProps::make(LabelPatch(label_patch::Text{"b"})), false);
        // Must be taken back before the third update, because the ambient transition wins over
        // those on nodes and would show up in `seen[2]`.
        set_ambient_transition(std::nullopt);
        tree->set_transition(t.group, std::nullopt);
        tree->set_transition(t.group, std::nullopt);  // none on none: the count stays 0
        tree->update_props(t.leaf, BoxedProps::make(LabelPatch(label_patch::Text{"c"})), false);
        ASSERT_EQ(seen.size(), 3u);
        // The -1 stands for a missing transition, so a failure is reported as a mismatch instead
        // of dereferencing an empty optional.
        EXPECT_EQ(seen[0] ? seen[0]->duration_ms : -1, 250);
        EXPECT_EQ(seen[1] ? seen[1]->duration_ms : -1, 90) << "the ambient transition first";
        EXPECT_FALSE(seen[2]) << "none once no node carries one";
        EXPECT_EQ(tree->automation_snapshot(t.leaf)->text, "c");

        struct Case {
            std::uint64_t bits;
            LayoutBits expected;
        };
        // Bits 0 to 15 give the first field, 16 to 23 the second, 24 to 31 the third and bit 32
        // the flag. The cases run in order on one leaf: the last has zeros in the low bits and bit
        // 32, yet expects 3 and true, which stay from the case before. The two bytes are replaced,
        // giving 1 and 2.
        for (auto [bits, expected] : {Case{0xFFFF'0000, LayoutBits{0, 0xFF, 0xFF, false}},
                                       Case{(1ull << 32) | (0xFFull << 24) | (0xFFull << 16) | 3, LayoutBits{3, 0xFF, 0xFF, true}},
                                       Case{(2ull << 24) | (1ull << 16), LayoutBits{3, 1, 2, true}}}) {
            tree->set_layout_bits(t.leaf, bits);
            // Read back through a layout context: the group's layout asks for its child's params.
            LayoutParams params;
            class Reader final : public Layout {
            public:
                // Points at a local of the loop body, so the node using this layout must be gone
                // before that iteration ends.
                LayoutParams* out;
                NodeId child;
                Size measure(LayoutChildren& cx, std::span<const NodeId>, Proposal) const override {
                    *out = cx.child_params(child);
                    return {};
                }
                void place(LayoutChildren&, std::span<const NodeId>, Rect) const override {}
            };
            auto reader = std::make_shared<Reader>();
            reader->out = &params;
            reader->child = t.leaf;
            const NodeId probe = make("yat.layout", reader, false);
            tree->append_child(tree->main_root(), probe);
            tree->layout_if_needed();
            EXPECT_EQ(params.layout_bits, expected) << bits;
            // Removed within the iteration, since a later pass would otherwise write through `out`
            // to a `params` that no longer exists.
            tree->remove_node(probe);
        }
    });
}


// Places as ScriptedLayout does, from rectangles it is not told of changing.
class UnmarkedLayout final : public Layout {
public:
    // Unlike ScriptedLayout, `place` reads `rects_` without a null check, so a list has to be
    // given.
    explicit UnmarkedLayout(std::shared_ptr<std::vector<Rect>> rects) : rects_(std::move(rects)) {}
    Size measure(LayoutChildren&, std::span<const NodeId>, Proposal) const override { return {100, 100}; }
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect) const override {
        for (std::size_t i = 0; i < children.size() && i < rects_->size(); ++i)
            cx.place_child(children[i], (*rects_)[i]);
    }
    // Tells the tree that a missing mark proves nothing about this layout. A pass then places it
    // again even when its slot is unchanged and nothing below it was marked.
    bool places_by_unmarked_state() const override { return true; }

private:
    std::shared_ptr<std::vector<Rect>> rects_;
};

TEST_F(TreeLayoutTest, APassPlacesOnlyTheWayDownToWhatChanged) {
    run([&](auto&) {
        make_tree();
        // Two groups side by side, each placing a native leaf.
        auto full = [] { return std::make_shared<std::vector<Rect>>(std::vector{Rect{0, 0, 100, 100}}); };
        // The first group gets the slot at y = 0 and the second the one at y = 100. The test later
        // moves only the first.
        auto column_rects = std::make_shared<std::vector<Rect>>(std::vector{Rect{0, 0, 100, 100}, Rect{0, 100, 100, 100}});
        auto column = std::make_shared<ScriptedLayout>(Size{100, 200}, column_rects);
        const NodeId top = make("yat.layout", column, false);
        tree->append_child(tree->main_root(), top);
        std::vector<std::shared_ptr<ScriptedLayout>> groups;
        std::vector<NodeId> leaves;
        for (int i = 0; i < 2; ++i) {
            groups.push_back(std::make_shared<ScriptedLayout>(Size{100, 100}, full()));
            const NodeId group = make("yat.layout", groups.back(), false);
            tree->append_child(top, group);
            leaves.push_back(make("yat.label", std::make_shared<ScriptedLayout>(Size{100, 100}), true));
            tree->append_child(group, leaves.back());
        }
        tree->layout_if_needed();
        // Placings so far of the column, the first group and the second group. The counts are
        // running totals and are not reset between the steps.
        const auto placings = [&] { return std::vector{column->places, groups[0]->places, groups[1]->places}; };
        ASSERT_EQ(placings(), (std::vector{1, 1, 1}));

        tree->mark_needs_layout(leaves[1]);
        tree->layout_if_needed();
        // The mark on the second leaf travels up through its group and the column, so those two
        // place again.
        EXPECT_EQ(placings(), (std::vector{2, 1, 2})) << "the unmarked group keeps its slot and is left alone";

        // A group given another slot places its children again, whatever was marked.
        (*column_rects)[0].y = 10;
        tree->mark_needs_layout(top);
        tree->layout_if_needed();
        // The column was marked and the first group's slot moved from y = 0 to y = 10, so both
        // place again. The second group has neither a mark nor a new slot and stays at 2.
        EXPECT_EQ(placings(), (std::vector{3, 2, 2}));
        EXPECT_EQ(tree->frame(leaves[0]), (Rect{0, 10, 100, 100}));

        // Placed elsewhere, under a layout that reads what the tree is not told of.
        auto moved = std::make_shared<std::vector<Rect>>(std::vector{Rect{0, 0, 50, 50}});
        const NodeId unmarked = make("yat.layout", std::make_shared<UnmarkedLayout>(moved), false);
        tree->append_child(tree->main_root(), unmarked);
        const NodeId inner = make("yat.label", std::make_shared<ScriptedLayout>(Size{1, 1}), true);
        tree->append_child(unmarked, inner);
        tree->layout_if_needed();
        (*moved)[0].x = 20;
        // The mark is in the other branch and serves only to bring about a pass. The unmarked
        // layout is reached although its own rectangle changed unannounced.
        tree->mark_needs_layout(leaves[1]);
        tree->layout_if_needed();
        EXPECT_EQ(tree->frame(inner)->x, 20) << "placed at every pass";
    });
}

TEST_F(TreeLayoutTest, WhatIsPlacedAgainInTheSlotItKeeps) {
    // root > outer (fills) > inner (places the leaf at 5..35 of 100) > leaf:
    // each change leaves inner in its slot and unmarked, yet it must place again.
    struct Case {
        const char* change;
        double leaf_x;
    };
    // Right to left mirrors the leaf within the 100 wide slot: 100 - 5 - 30 = 65. Dropping the
    // measures changes no direction, so the leaf stays at 5.
    const Case cases[] = {{"direction", 65}, {"moved under a right-to-left parent", 65}, {"measures below dropped", 5}};
    for (const Case& c : cases) {
        run([&](auto&) {
            make_tree();
            // Also given to the second parent in the reparenting case, so that the inner node is
            // offered the same rectangle under either parent.
            auto fill = std::make_shared<std::vector<Rect>>(std::vector{Rect{0, 0, 100, 100}});
            const NodeId outer = make("yat.layout", std::make_shared<ScriptedLayout>(Size{100, 100}, fill), false);
            tree->append_child(tree->main_root(), outer);
            auto leaf_at = std::make_shared<std::vector<Rect>>(std::vector{Rect{5, 0, 30, 10}});
            auto inner_layout = std::make_shared<ScriptedLayout>(Size{100, 100}, leaf_at);
            const NodeId inner = make("yat.layout", inner_layout, false);
            tree->append_child(outer, inner);
            const NodeId leaf = make("yat.label", std::make_shared<ScriptedLayout>(Size{30, 10}), true);
            tree->append_child(inner, leaf);
            tree->layout_if_needed();
            const int placed = inner_layout->places;
            if (std::string_view(c.change) == "direction") {
                // Set on the outer node only. The inner node inherits it, so its result changes
                // although its slot does not.
                tree->set_layout_direction(outer, 1);
            } else if (std::string_view(c.change) == "moved under a right-to-left parent") {
                // Into the same slot, which the parent it leaves gives up.
                const NodeId other = make("yat.layout", std::make_shared<ScriptedLayout>(Size{100, 100}, fill), false);
                tree->set_layout_direction(other, 1);
                tree->append_child(tree->main_root(), other);
                // Has to come before the removal of `outer`, which would otherwise take the inner
                // node and its leaf along.
                ASSERT_TRUE(tree->reparent(inner, other));
                tree->remove_node(outer);
            } else {
                // Drops the cached measures of the whole tree without a change to the inner node
                // or its slot.
                tree->invalidate_all_layout();
            }
            tree->layout_if_needed();
            // Exactly one more placing: none would leave the leaf's frame out of date, and two
            // would mean repeated work in one pass.
            EXPECT_EQ(inner_layout->places, placed + 1) << c.change;
            EXPECT_EQ(tree->frame(leaf)->x, c.leaf_x) << c.change;
        });
    }
}

}  // namespace
}  // namespace yat::core
