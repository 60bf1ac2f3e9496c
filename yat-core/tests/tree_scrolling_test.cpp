// Scrolling, native rebuilds, layout direction and the text scale on the real
// tree over the fake backend.
#include <gtest/gtest.h>

#include <limits>

#include "core_state.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::TreeFixture;

// Measures to a fixed size, places its children at `rects` and records a content size.
class PlacingLayout final : public Layout {
public:
    PlacingLayout(Size size, std::vector<Rect> rects, std::optional<Size> content = std::nullopt)
        : size_(size), rects_(std::move(rects)), content_(content) {}
    Size measure(LayoutChildren&, std::span<const NodeId>, Proposal) const override { return size_; }
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect) const override {
        // The loop stops at the shorter of the two lists, so children without a rectangle are not
        // placed and surplus rectangles are ignored.
        for (std::size_t i = 0; i < children.size() && i < rects_.size(); ++i) cx.place_child(children[i], rects_[i]);
        if (content_) cx.set_content_size(content_->width, content_->height);
    }

private:
    Size size_;
    std::vector<Rect> rects_;
    std::optional<Size> content_;
};

class TreeScrollingTest : public TreeFixture {
public:
    // Creates the node detached; the caller has to append it before a layout pass can reach it.
    NodeId make(std::string_view kind, std::shared_ptr<Layout> layout, bool native = true) {
        return tree->create_node(kind, PropsRef(), std::move(layout), LayoutParams{}, native, false, ScopeKey{});
    }
    // A 300 x 400 scroll view at the root's origin with the given content size.
    NodeId scroll_view(std::optional<Size> content, std::vector<Rect> rects = {}) {
        const NodeId id = make("yat.scroll", std::make_shared<PlacingLayout>(Size{300, 400}, std::move(rects), content));
        tree->append_child(tree->main_root(), id);
        return id;
    }
    std::vector<Rect> scrolled;
    // Collects the rectangle of each backend scroll and drops the handle and the flag. Clear
    // `scrolled` between checks that compare the whole list.
    void record_scrolls() {
        fake->answers.scroll_to_rect = [this](NativeHandle, Rect rect, bool) { scrolled.push_back(rect); };
    }
};

TEST_F(TreeScrollingTest, ScrollTargetsBecomeRectanglesOfTheContent) {
    run([&](auto&) {
        make_tree();
        record_scrolls();
        const NodeId tall = scroll_view(Size{1200, 800});
        const NodeId thin = scroll_view(Size{0.5, 0.5});
        // The content sizes are recorded while the layouts place their children, so edge targets
        // can't be worked out before this pass.
        tree->layout_if_needed();
        struct Case {
            NodeId node;
            ScrollTarget target;
            std::uint8_t direction;  // 0 left to right, 1 right to left
            Rect expected;
        };
        // Edge targets are 1 x 1 rectangles: the bottom of 800 is 800 - 1 = 799, the right edge of
        // 1200 is 1199. For the 0.5 content the same sum is -0.5 and is held at 0. Leading and
        // trailing swap sides with the direction, and an offset takes the viewport's 300 x 400 as
        // its size.
        const Case cases[] = {
            {tall, scroll::Top{}, 0, {0, 0, 1, 1}},          {tall, scroll::Bottom{}, 0, {0, 799, 1, 1}},
            {thin, scroll::Bottom{}, 0, {0, 0, 1, 1}},       {tall, scroll::Leading{}, 0, {0, 0, 1, 1}},
            {tall, scroll::Leading{}, 1, {1199, 0, 1, 1}},   {tall, scroll::Trailing{}, 0, {1199, 0, 1, 1}},
            {tall, scroll::Trailing{}, 1, {0, 0, 1, 1}},     {tall, scroll::Offset{10, 20}, 0, {10, 20, 300, 400}},
        };
        for (const Case& c : cases) {
            // Set in each case, because `tall` is shared and would otherwise keep the direction of
            // the case before.
            tree->set_layout_direction(c.node, c.direction);
            scrolled.clear();
            EXPECT_TRUE(tree->scroll_to(c.node, c.target, false));
            EXPECT_EQ(scrolled, std::vector<Rect>{c.expected}) << c.target.index() << " dir " << int(c.direction);
        }

        // Refusals: an unknown element, a stale node, a node that is no scroll view.
        scrolled.clear();
        const NodeId label = make("yat.label", std::make_shared<PlacingLayout>(Size{10, 10}, std::vector<Rect>{}));
        EXPECT_FALSE(tree->scroll_to(tall, scroll::Element{"nowhere"}, false));
        EXPECT_FALSE(tree->scroll_to(label, scroll::Top{}, false));
        tree->remove_node(thin);
        EXPECT_FALSE(tree->scroll_to(thin, scroll::Top{}, false));
        EXPECT_TRUE(scrolled.empty());
    });
}

TEST_F(TreeScrollingTest, RevealAddsNativeAncestorsUpToTheScrollView) {
    run([&](auto&) {
        make_tree();
        record_scrolls();
        // The box sits at (0, 100) in the content and the leaf at (5, 5) in the box. Both have
        // native views, so each frame is relative to the view above it and the reveal has to add
        // them.
        const NodeId scroll = scroll_view(Size{300, 2000}, {Rect{0, 100, 200, 300}});
        const NodeId box = make("yat.box", std::make_shared<PlacingLayout>(Size{200, 300}, std::vector{Rect{5, 5, 40, 20}}));
        tree->append_child(scroll, box);
        const NodeId leaf = make("yat.label", std::make_shared<PlacingLayout>(Size{40, 20}, std::vector<Rect>{}));
        tree->append_child(box, leaf);
        tree->set_element_id(leaf, "leaf");
        tree->layout_if_needed();

        // The call names the main root, not the scroll view: an element target is looked up by its
        // id, and the scroll view is found by walking up from that element.
        EXPECT_TRUE(tree->scroll_to(tree->main_root(), scroll::Element{"leaf"}, true));
        // 0 + 5 = 5 across and 100 + 5 = 105 down; the size stays the leaf's own 40 x 20.
        EXPECT_EQ(scrolled, (std::vector<Rect>{{5, 105, 40, 20}}));
        // Nothing to scroll: no frame yet, or no scroll view above.
        const NodeId loose = make("yat.label", std::make_shared<PlacingLayout>(Size{1, 1}, std::vector<Rect>{}));
        // `loose` was created after the layout pass and never attached, so it has no frame.
        // `scroll` has one, but a scroll view doesn't count as its own ancestor.
        EXPECT_FALSE(tree->scroll_reveal(loose, false));
        EXPECT_FALSE(tree->scroll_reveal(scroll, false));
        EXPECT_EQ(scrolled.size(), 1u);
    });
}

TEST_F(TreeScrollingTest, SecureRebuildsMoveTheNodeToTheNewView) {
    run([&](auto&) {
        make_tree();
        const NodeId field = make("yat.text_field", std::make_shared<PlacingLayout>(Size{100, 30}, std::vector<Rect>{}));
        tree->append_child(tree->main_root(), field);
        tree->set_automation_id(field, "password");
        tree->layout_if_needed();
        const NativeHandle before = view_of(field);

        tree->update_props(field, BoxedProps::make(TextFieldPatch(text_field_patch::Text{"hunter2", true})), false);
        EXPECT_EQ(tree->automation_snapshot(field)->text, "hunter2");

        // Kept as it was: nothing changes in the tree.
        tree->set_secure(field, TextInputTraits{.secure = true});
        EXPECT_TRUE(dispatch_group().secure_entry.read()->contains(field)) << "kept from the event observer";
        EXPECT_EQ(tree->automation_snapshot(field)->text, secure_text_mask) << "automation reads the mask";
        EXPECT_EQ(view_of(field), before);
        EXPECT_TRUE(tree->frame(field));

        // Rebuilt as another class: the tweak's warning, the id on the new view, a
        // frame pushed again by the next pass.
        NativeHandle rebuilt = 0;
        // From here on the fake swaps the view. The new handle is stored outside the lambda so
        // that the node's view can be compared with it after the call.
        fake->answers.set_secure = [&](NativeHandle, const TextInputTraits&) {
            rebuilt = fake->rebuild_view(before);
            return RebuiltView{true, rebuilt};
        };
        // Has to come before `set_secure`: the warning is about a tweak already made to the view
        // being replaced.
        tree->mark_tweaked(field);
        yat::testing::LogCapture log(yat::LogLevel::warn);
        // Drops the `set_automation_id` call made during setup, so the count below holds just the
        // one repeated for the new view.
        fake->clear_calls();
        tree->set_secure(field, TextInputTraits{.secure = false});
        EXPECT_EQ(log.count("`.secure()` rebuilt this widget"), 1u);
        EXPECT_EQ(view_of(field), rebuilt);
        EXPECT_FALSE(dispatch_group().secure_entry.read()->contains(field));
        // The real text outlived the mask: the tree masks what it reports and doesn't overwrite
        // what it stores.
        EXPECT_EQ(tree->automation_snapshot(field)->text, "hunter2");
        EXPECT_EQ(fake->args_of(BackendOp::set_automation_id).size(), 1u);
        // The old frame belonged to the replaced view. No layout is requested here, so its return
        // after the next pass shows that the rebuild asked for one.
        EXPECT_FALSE(tree->frame(field));
        tree->layout_if_needed();
        EXPECT_TRUE(tree->frame(field));
    });
}

TEST_F(TreeScrollingTest, DirectionChangesReachTheSubtreeOnlyWhenTheyChange) {
    run([&](auto&) {
        make_tree();
        const NodeId box = make("yat.box", std::make_shared<PlacingLayout>(Size{10, 10}, std::vector<Rect>{}));
        tree->append_child(tree->main_root(), box);
        const NodeId leaf = make("yat.label", std::make_shared<PlacingLayout>(Size{10, 10}, std::vector<Rect>{}));
        tree->append_child(box, leaf);
        tree->layout_if_needed();

        fake->clear_calls();
        tree->set_layout_direction(box, 2);  // nothing declared: nothing to undo
        tree->set_layout_direction(box, 1);
        EXPECT_TRUE(tree->is_rtl(leaf));
        EXPECT_EQ(fake->view_at(view_of(leaf)).right_to_left, std::optional(true));
        // The change may leave layout work behind. It is finished and its calls are dropped first,
        // so the silence checked below belongs to the repeated value alone.
        tree->layout_if_needed();
        fake->clear_calls();
        tree->set_layout_direction(box, 1);
        tree->layout_if_needed();
        EXPECT_TRUE(fake->calls().empty()) << fake->log_text();
        // Withdrawing the declaration gives the leaf back what it inherits, here left to right.
        tree->set_layout_direction(box, 2);
        EXPECT_FALSE(tree->is_rtl(leaf));
    });
}

TEST_F(TreeScrollingTest, TextScaleFallsBackToOneAndDragRegionsWarnWithoutAView) {
    run([&](auto&) {
        make_tree();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // A scale must be finite and above zero to be used. 1.25 comes last and gets through, so
        // an earlier fallback to 1 is not kept.
        for (auto [reported, expected] : {std::pair{0.0, 1.0}, {-1.0, 1.0}, {nan, 1.0}, {inf, 1.0}, {1.25, 1.25}}) {
            fake->answers.text_scale = [reported] { return reported; };
            EXPECT_EQ(tree->text_scale_factor(), expected) << reported;
        }

        yat::testing::LogCapture log(yat::LogLevel::warn);
        // Neither native nor a parent of a native node, so there is no view to hand the region to.
        const NodeId bare = make("yat.layout", std::make_shared<PlacingLayout>(Size{1, 1}, std::vector<Rect>{}), false);
        tree->window_drag_region(bare, 1);
        EXPECT_EQ(log.count("window_drag_region found no native view"), 1u);
        tree->window_drag_region(tree->main_root(), 1);
        EXPECT_EQ(fake->count(BackendOp::set_drag_region), 1u);
    });
}

}  // namespace
}  // namespace yat::core
