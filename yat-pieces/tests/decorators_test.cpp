// The decorators: element ids, opacity, accessibility, the background's
// resolution, size observer and binding, and the services the core's modifiers
// reach.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/layout/size_callbacks.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/pieces/decorators/accessibility.hpp"
#include "yat/pieces/decorators/background.hpp"
#include "yat/pieces/decorators/opacity.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

using testing::PiecesTest;

// Mounts a one-label leaf under a single decorator and compares what reaches the library, such as
// opacity writes, accessibility patches and container props, with expected values. Bound
// decorators are driven through signals: a test sets one, runs the loop's pending work, and only
// then looks at the records, because the write happens in that run. A background's size observer
// is looked up by node and mostly called by hand, which feeds it exact sizes without a layout. The
// resolution of radius and clip is also checked as a plain table, with no tree at all.
struct DecoratedLeaf {
    NodeId build(const NodeId& parent) {
        return core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
    }
};

class DecoratorsTest : public PiecesTest {
public:
    // Returns whatever node the decorated build answers, so the result depends on the wrapper:
    // opacity gives a container around the leaf, while accessibility gives the leaf's own label
    // node.
    NodeId decorate(core::Wrapper wrapper) {
        return core::build_decorated(core::PieceDescriptor<DecoratedLeaf>(DecoratedLeaf{}).push_wrapper(std::move(wrapper)),
                                     tree->main_root());
    }
    // Filters the shared record by node and keeps the order of writing, so two decorated nodes in
    // one test can be counted apart.
    std::vector<double> opacities_of(NodeId node) const {
        std::vector<double> out;
        for (const auto& [target, value] : opacities)
            if (target == node) out.push_back(value);
        return out;
    }
};

// std::get throws when the update holds another alternative, so an update that is not a whole one
// fails the test instead of being misread. The result refers into the argument, which must outlive
// it.
const core::ContainerProps& whole_props(const core::ContainerUpdate& update) {
    return std::get<core::container_update::Whole>(update).props;
}

TEST_F(DecoratorsTest, AnElementIdLeavesItsNodeTweaked) {
    run([&](auto&) {
        start();
        const NodeId node = core::build_decorated(
            core::PieceDescriptor<DecoratedLeaf>(DecoratedLeaf{}).element_id(core::ElementId{"row"}), tree->main_root());
        // The id is expected first and the tweaked mark after it.
        EXPECT_TRUE(recording->expect_sequence({core::TreeOp::set_element_id, core::TreeOp::mark_tweaked}));
        EXPECT_EQ(tree->node_element_id(node), "row");
    });
}

TEST_F(DecoratorsTest, OpacityIsWrittenUnclampedAndAFixedOneOnce) {
    run([&](auto& loop) {
        start();
        // 1.5 lies above full opacity and must arrive as 1.5, not as 1.
        const NodeId fixed = decorate(opacity(1.5));
        EXPECT_EQ(tree->kind(fixed), "yat.container");
        EXPECT_EQ(opacities_of(fixed), std::vector<double>{1.5});

        auto value = reactive::create_signal(-0.5);
        const NodeId bound = decorate(opacity(computed([&] { return value.get(); })));
        // Equal to the value already written, so this adds nothing: of -0.5, -0.5, 0.5, NaN and
        // NaN, four are written.
        value.set(-0.5);
        // The loop runs after every set here so that a value is written before the next one
        // replaces it; otherwise the count below would mean little.
        loop.run_pending();
        value.set(0.5);
        loop.run_pending();
        value.set(std::nan(""));
        loop.run_pending();
        value.set(std::nan(""));  // never equal: written again
        loop.run_pending();
        const auto written = opacities_of(bound);
        ASSERT_EQ(written.size(), 4u);
        EXPECT_EQ(written[0], -0.5);
        EXPECT_EQ(written[1], 0.5);
        // NaN compares unequal to itself, so an equality check would fail even on the right value.
        EXPECT_TRUE(std::isnan(written[2]) && std::isnan(written[3]));
        // The loop has run four times by now, and the fixed opacity still has just its creation
        // write.
        EXPECT_EQ(opacities_of(fixed).size(), 1u);
    });
}

TEST_F(DecoratorsTest, AccessibilitySetsTheFixedPartThenOnlyTheFieldThatChanged) {
    run([&](auto& loop) {
        start();
        auto name = reactive::create_signal(std::string("Save"));
        auto flag = reactive::create_signal(false);
        // Mixes the three ways to give a value: plain fields in the fixed part, a constant text
        // source for the hint, and computed sources for the label and the flag.
        AccessibilitySpec spec;
        spec.fixed.role = 1;
        spec.fixed.element_id = "save";
        spec.label = computed([&] { return name.get(); });
        spec.hint = TextSource("Stores the file");
        spec.flag = computed([&] { return flag.get(); });
        const NodeId node = decorate(pieces::accessibility(std::move(spec)));
        EXPECT_EQ(tree->kind(node), "yat.label") << "no node of its own";
        ASSERT_EQ(accessibility.size(), 1u);
        // Creation sends one patch that joins the fixed fields with the current values of the
        // sources. The spec's flag arrives as the patch's extra field, and false is sent too
        // rather than left out.
        spec::AccessibilityPatch first;
        first.role = 1;
        first.element_id = "save";
        first.label = "Save";
        first.hint = "Stores the file";
        first.extra = false;
        EXPECT_EQ(accessibility[0].second, first);

        name.set("Save");  // the same bytes
        loop.run_pending();
        EXPECT_EQ(accessibility.size(), 1u);
        name.set("Save as");
        // Both signals change before the loop runs, yet the result is two patches, not one merged
        // patch. The flag's comes first although the name was set first, so the order of the sets
        // does not decide the order of the patches.
        flag.set(true);
        loop.run_pending();
        ASSERT_EQ(accessibility.size(), 3u);
        // Whole patches are compared, so a patch that repeated the role or the hint along with the
        // flag would fail.
        spec::AccessibilityPatch only_flag;
        only_flag.extra = true;
        spec::AccessibilityPatch only_label;
        only_label.label = "Save as";
        EXPECT_EQ(accessibility[1].second, only_flag);
        EXPECT_EQ(accessibility[2].second, only_label);
    });
}

// A fractional radius is the fraction, held between 0 and 1, of half the shorter side; an absolute
// one ignores the size, and becomes 0 when negative or NaN. A fraction clips even when its radius
// comes out as 0, unless there is a shadow, whereas an absolute radius clips only above 0. The
// clip flag wins over the shadow.
TEST(BackgroundResolve, RadiusAndClipFollowTheKindTheSizeAndTheShadow) {
    const double nan = std::nan("");
    const core::ContainerShadow shadow{spec::Color::rgba(0, 0, 0, 0.3), 4, 0, 2};
    struct Case {
        const char* name;
        CornerRadius radius;
        bool with_shadow;
        bool clip_flag;
        double width, height;
        double radius_out;
        bool clip_out;
    };
    // Worked rows: 0.5 on 200x100 is 0.5 * 100 / 2 = 25, and 1 on 200x40 is 40 / 2 = 20. A NaN
    // width drops out and leaves the height, so 60 gives 30. Absolute 12 stays 12 on 5x5, although
    // it exceeds half the side.
    const Case cases[] = {
        {"fraction 0.5 on 200x100", CornerRadius::fraction(0.5), false, false, 200, 100, 25, true},
        {"fraction 1 on 200x40", CornerRadius::fraction(1), false, false, 200, 40, 20, true},
        {"fraction with a shadow", CornerRadius::fraction(0.5), true, false, 200, 100, 25, false},
        {"fraction 2 clamps to 1", CornerRadius::fraction(2), false, false, 200, 100, 50, true},
        {"fraction -1", CornerRadius::fraction(-1), false, false, 200, 100, 0, true},
        {"fraction at 0 by 0", CornerRadius::fraction(0.5), false, false, 0, 0, 0, true},
        {"fraction, NaN width", CornerRadius::fraction(1), false, false, nan, 60, 30, true},
        {"absolute 0", CornerRadius::absolute(0), false, false, 200, 100, 0, false},
        {"absolute -4", CornerRadius::absolute(-4), false, false, 200, 100, 0, false},
        {"absolute NaN", CornerRadius::absolute(nan), false, false, 200, 100, 0, false},
        {"absolute 12", CornerRadius::absolute(12), false, false, 5, 5, 12, true},
        {"clip flag with a shadow", CornerRadius::absolute(12), true, true, 5, 5, 12, true},
    };
    for (const Case& c : cases) {
        Background background;
        background.corner_radius = c.radius;
        if (c.with_shadow) background.shadow = shadow;
        background.fill = spec::Paint(spec::Color::rgba(1, 1, 1));
        // An arbitrary value that must come out unchanged as rounded_corners, whatever the radius.
        background.corners = 5;
        const core::ContainerProps props = background.resolve(c.width, c.height, c.clip_flag);
        EXPECT_EQ(props.corner_radius, c.radius_out) << c.name;
        EXPECT_EQ(props.clip, c.clip_out) << c.name;
        EXPECT_EQ(props.rounded_corners, 5) << c.name;
        EXPECT_EQ(props.background, background.fill) << c.name;
        EXPECT_EQ(props.chrome, core::ContainerChrome::None) << c.name;
        EXPECT_EQ(props.shadow, background.shadow) << c.name;
    }
}

TEST_F(DecoratorsTest, AFixedAbsoluteBackgroundIsFinalAtCreation) {
    run([&](auto&) {
        start();
        Background background;
        background.corner_radius = CornerRadius::absolute(8);
        background.fill = spec::Paint(spec::Color::rgba(1, 0, 0));
        const NodeId node = decorate(pieces::background(background, false));
        const core::ContainerProps& props = container_props.at(node.bits());
        // An absolute radius needs no size, so the props given at creation already hold 8 and the
        // clip that a positive radius brings.
        EXPECT_EQ(props.corner_radius, 8);
        EXPECT_TRUE(props.clip);
        EXPECT_EQ(core::node_size_callback(node), nullptr) << "no size observer";
    });
}

TEST_F(DecoratorsTest, AFractionalRadiusIsResolvedAgainOnlyWhenTheSizeMovedBeyondAQuarter) {
    run([&](auto&) {
        start();
        Background background;
        background.corner_radius = CornerRadius::fraction(0.5);
        // The decorator is built under its own scope so that the scope can be disposed on its own
        // at the end, while the node is still in the tree.
        const ScopeKey view = reactive::create_child_scope();
        const NodeId node = reactive::with_owner(view, [&] { return decorate(pieces::background(background, false)); });
        // No layout has happened yet, so the fraction is resolved at 0 by 0.
        EXPECT_EQ(container_props.at(node.bits()).corner_radius, 0);
        const auto observer = core::node_size_callback(node);
        ASSERT_NE(observer, nullptr);
        struct Step {
            double width, height;
            // Empty means that the observer must answer with no update.
            std::optional<double> radius;
        };
        // Sizes are compared with the last resolved one, not the last seen. 200.2x100.1 is within
        // a quarter of 200x100 and is skipped; 200.3 is then only 0.1 from the skipped width but
        // 0.3 from 200, so it resolves again. With a NaN height the width alone counts: 200.3 *
        // 0.5 / 2 = 50.075.
        const Step steps[] = {{200, 100, 25}, {200.2, 100.1, {}}, {200.3, 100, 25}, {200.3, std::nan(""), 200.3 * 0.5 * 0.5},
                              {200.3, std::nan(""), 200.3 * 0.5 * 0.5}};  // a NaN side always counts as moved
        for (const Step& step : steps) {
            auto update = (*observer)(step.width, step.height);
            ASSERT_EQ(update.has_value(), step.radius.has_value()) << step.width << "x" << step.height;
            // The assertion above has already matched a missing update with a step that expects
            // none.
            if (!update) continue;
            const auto* container = update->template get<core::ContainerUpdate>();
            ASSERT_NE(container, nullptr);
            EXPECT_DOUBLE_EQ(whole_props(*container).corner_radius, *step.radius);
            EXPECT_TRUE(whole_props(*container).clip);
        }
        reactive::dispose_scope(view);
        EXPECT_EQ(core::node_size_callback(node), nullptr) << "the observer ends with its owner";
    });
}

TEST_F(DecoratorsTest, ALaidOutFractionalBackgroundSendsItsRadius) {
    run([&](auto&) {
        start();
        std::vector<core::ContainerProps> sent;
        // Captures updates on their way to the native side. Patches of other types give null from
        // get and are passed over.
        fake->answers.update_native = [&](core::NativeHandle, std::string_view, const core::BoxedProps& patch,
                                          std::optional<core::Transition>) {
            if (const auto* update = patch.get<core::ContainerUpdate>()) sent.push_back(whole_props(*update));
        };
        Background background;
        background.corner_radius = CornerRadius::fraction(0.5);
        core::build_decorated(core::PieceDescriptor<DecoratedLeaf>(DecoratedLeaf{})
                                  .push_wrapper(pieces::background(background, false))
                                  .size(200.0, 100.0),
                              tree->main_root());
        // Here layout itself reports the size to the observer, in contrast to the tests that call
        // it by hand. The one update carries 0.5 * 100 / 2 = 25.
        core::relayout();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].corner_radius, 25);
    });
}

TEST_F(DecoratorsTest, ABoundBackgroundWritesOnlyChangesResolvedAtTheLastLaidOutSize) {
    run([&](auto& loop) {
        start();
        auto stop_colour = reactive::create_signal(0.0);
        auto radius = reactive::create_signal(0.25);
        // Reads both signals, so a change to either one computes the background anew. It is also
        // called directly at the end to get the expected fill.
        const auto make = [&] {
            Background background;
            background.corner_radius = CornerRadius::fraction(radius.get());
            background.fill = spec::Paint(spec::LinearGradient{
                {{0.0, spec::Color::rgba(stop_colour.get(), 0, 0)}, {1.0, spec::Color::rgba(0, 0, 1)}}, 0, 0, 1, 1});
            return background;
        };
        const NodeId node = decorate(pieces::background(computed(make), false));
        radius.set(0.5);  // before the first layout: resolved at 0 by 0
        loop.run_pending();
        auto sent = patches_of<core::ContainerUpdate>(node);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(whole_props(sent[0]).corner_radius, 0);
        // The background write is recorded as needing no relayout.
        EXPECT_FALSE(relayouts.back());

        (void)(*core::node_size_callback(node))(200, 100);
        stop_colour.set(0.0);  // an equal background, stops included
        loop.run_pending();
        // Still one patch. The hand call above only returned its update, which was dropped, but it
        // left 200x100 as the size for later writes; the equal background then wrote nothing.
        EXPECT_EQ(patches_of<core::ContainerUpdate>(node).size(), 1u);
        stop_colour.set(0.5);
        loop.run_pending();
        sent = patches_of<core::ContainerUpdate>(node);
        ASSERT_EQ(sent.size(), 2u);
        // Only a colour changed, yet the whole props are sent, with the radius resolved at the
        // remembered size: 0.5 * 100 / 2 = 25.
        EXPECT_EQ(whole_props(sent[1]).corner_radius, 25);
        EXPECT_EQ(whole_props(sent[1]).background, make().fill);
    });
}

TEST_F(DecoratorsTest, TheCoresCornerRadiusAndAccessibilityLabelReachTheLibrary) {
    run([&](auto& loop) {
        start();
        // Uses the core's own modifier in place of a wrapper from this library. It must act like
        // an absolute background: radius 8, clipped, and without a size observer.
        const NodeId rounded = core::build_decorated(core::PieceDescriptor<DecoratedLeaf>(DecoratedLeaf{}).corner_radius(8),
                                                     tree->main_root());
        EXPECT_EQ(container_props.at(rounded.bits()).corner_radius, 8);
        EXPECT_TRUE(container_props.at(rounded.bits()).clip);
        EXPECT_EQ(core::node_size_callback(rounded), nullptr);

        auto name = reactive::create_signal(std::string("One"));
        const NodeId named = core::build_decorated(
            core::PieceDescriptor<DecoratedLeaf>(DecoratedLeaf{}).accessibility_label([&] { return name.get(); }), tree->main_root());
        name.set("Two");
        loop.run_pending();
        // One patch from creation and one from the change of name; the rounded node above adds
        // none.
        ASSERT_EQ(accessibility.size(), 2u);
        EXPECT_EQ(accessibility[0].first, named);
        EXPECT_EQ(accessibility[0].second.label, "One");
        EXPECT_EQ(accessibility[1].second.label, "Two");
    });
}

}  // namespace
}  // namespace yat::pieces
