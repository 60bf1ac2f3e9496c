// Buttons, progress indicators, dividers, empty layout nodes and the full-width
// layout.
#include <cmath>

#include <gtest/gtest.h>

#include "layout_stub.hpp"
#include "widgets_fixture.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/pieces/containers/full_width_layout.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

using testing::LayoutStub;
using testing::WidgetsTest;

// Builds buttons, progress indicators and dividers, reads the props their nodes were created with,
// then emits events or writes signals and looks at what was run or sent. Fixture tests call
// start_widgets() before they build, and run the loop after a signal write before they read the
// patches. The last two tests need no tree: they call measure and place on a layout over a
// LayoutStub. The action made here counts its runs in the caller's int by reference, so that int
// must outlive the button.
core::SharedAction counting(int& runs) {
    return std::make_shared<const std::function<void()>>([&runs] { ++runs; });
}

TEST_F(WidgetsTest, APlainButtonCreatesItsNodeAndNothingElse) {
    run([&](auto&) {
        start_widgets();
        // Cleared so that the two zero counts below cover the build of the button alone.
        recording->clear_calls();
        const NodeId node = build(std::make_unique<Button>(TextSource(std::string("Save"))));
        EXPECT_EQ(tree->kind(node), "yat.button");
        const auto props = created<core::ButtonProps>(node);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->title, "Save");
        EXPECT_TRUE(props->enabled);
        // With no action there is nothing to listen for, and a fixed title leaves nothing to
        // update once the node exists.
        EXPECT_EQ(recording->count(core::TreeOp::add_event_handler), 0u);
        EXPECT_EQ(recording->count(core::TreeOp::update_props), 0u);
    });
}

// The enabled source is asked again when the press arrives; what it answered at creation does not
// decide.
TEST_F(WidgetsTest, APressRunsTheActionOnlyWhileEnabledAnswersTrueThen) {
    run([&](auto& loop) {
        start_widgets();
        struct Row {
            const char* name;
            FlagSource enabled;
            int runs;
        };
        bool open = true;
        // The third row reads open, which is true during the build and false at the press. An
        // action that went by the created state would run once there instead of not at all.
        const Row rows[] = {{"fixed true", true, 1},
                            {"fixed false", false, 0},
                            {"false at the press", computed([&] { return open; }), 0}};
        for (const Row& row : rows) {
            int runs = 0;
            Button button(TextSource(std::string("Go")));
            button.enabled = row.enabled;
            button.action = counting(runs);
            open = true;
            const NodeId node = build(std::make_unique<Button>(std::move(button)));
            open = false;  // created enabled, disabled by the time of the press
            loop.run_pending();
            // The count is read with no further loop run, so the action has to run during emit.
            // The Tap must add nothing, or the first row would count 2 runs instead of 1.
            fake->emit(node, core::ev::Pressed{});
            fake->emit(node, core::ev::Tap{});
            EXPECT_EQ(runs, row.runs) << row.name;
        }
    });
}

TEST_F(WidgetsTest, ATintWinsOverTheStyleAndBoundInputsSendTheirPatches) {
    run([&](auto& loop) {
        start_widgets();
        Button tinted(TextSource(std::string("A")));
        tinted.style = core::ButtonStyle::plain(3);
        // Both a style and a tint are set, and only the tint survives, as the tinted style. The
        // next button has the same plain(3) without a tint and keeps it.
        tinted.tint = ColorSource(spec::Color::rgba(1, 0, 0));
        EXPECT_EQ(created<core::ButtonProps>(build(std::make_unique<Button>(std::move(tinted))))->style,
                  core::ButtonStyle::tinted(spec::Color::rgba(1, 0, 0)));
        Button plain(TextSource(std::string("B")));
        plain.style = core::ButtonStyle::plain(3);
        EXPECT_EQ(created<core::ButtonProps>(build(std::make_unique<Button>(std::move(plain))))->style,
                  core::ButtonStyle::plain(3));

        auto title = reactive::create_signal(std::string("One"));
        auto image = reactive::create_signal(std::optional<spec::MenuImage>(spec::MenuImage::symbol(20)));
        Button with_image(computed([&] { return title.get(); }));
        with_image.image = computed([&] { return image.get(); });
        with_image.icon_only = true;
        const NodeId node = build(std::make_unique<Button>(std::move(with_image)));
        EXPECT_EQ(created<core::ButtonProps>(node)->image, spec::MenuImage::symbol(20));
        title.set("One");
        loop.run_pending();
        EXPECT_TRUE(sent<core::ButtonPatch>(node).empty());
        title.set("Two");
        loop.run_pending();
        const auto patches = sent<core::ButtonPatch>(node);
        ASSERT_EQ(patches.size(), 1u);
        // Title, image and the icon_only flag travel in one patch, so a new title sends the other
        // two again, and they must keep their values.
        const auto& content = std::get<core::button_patch::TitleImage>(patches[0]);
        EXPECT_EQ(content.title, "Two");
        EXPECT_EQ(content.image, spec::MenuImage::symbol(20));
        EXPECT_EQ(content.icon_only, 1);
    });
}

TEST_F(WidgetsTest, AProgressValueIsClampedAndOnlyABarFillsTheWidth) {
    run([&](auto& loop) {
        start_widgets();
        struct Row {
            std::optional<double> value;
            std::optional<double> sent;
        };
        // 1.7 is cut to 1.0 and -0.2 raised to 0.0. NaN compares false with both ends, so
        // comparisons alone would let it through; it has to become 0.0. No value means
        // indeterminate, and none is sent.
        const Row rows[] = {{1.7, 1.0}, {-0.2, 0.0}, {std::nan(""), 0.0}, {0.25, 0.25}, {std::nullopt, std::nullopt}};
        for (const Row& row : rows) {
            Progress progress;
            if (row.value) progress.value = FractionSource(*row.value);
            const NodeId node = build(std::make_unique<Progress>(std::move(progress)));
            // The -9 only labels the row without a value in a failure message.
            EXPECT_EQ(created<core::ProgressProps>(node)->value, row.sent) << row.value.value_or(-9);
            EXPECT_EQ(params(node).fills_width, row.value ? 1 : 0);
        }
        // Indeterminate: a fixed `animating` binds nothing, a computed one sends changes.
        auto active = reactive::create_signal(true);
        Progress spinner;
        spinner.animating = computed([&] { return active.get(); });
        const NodeId node = build(std::make_unique<Progress>(std::move(spinner)));
        EXPECT_TRUE(created<core::ProgressProps>(node)->animating);
        // The node was created with animating true, so this is a real change and sends exactly one
        // patch.
        active.set(false);
        loop.run_pending();
        const auto patches = sent<core::ProgressPatch>(node);
        ASSERT_EQ(patches.size(), 1u);
        EXPECT_FALSE(std::get<core::progress_patch::Active>(patches[0]).active);
    });
}

TEST_F(WidgetsTest, DividersFillAlongTheirLineAndAnEmptyLayoutNodeIsFlexible) {
    run([&](auto&) {
        start_widgets();
        // The flag chooses the vertical form: false gives a line that fills the width, true one
        // that fills the height.
        const NodeId across = divider(false, tree->main_root());
        const NodeId down = divider(true, tree->main_root());
        EXPECT_FALSE(created<core::DividerProps>(across)->vertical);
        EXPECT_TRUE(created<core::DividerProps>(down)->vertical);
        EXPECT_EQ(params(across).fills_width, 1);
        EXPECT_EQ(params(down).fills_height, 1);
        const NodeId spacer = empty_layout_node(tree->main_root());
        EXPECT_EQ(tree->kind(spacer), "yat.layout");
        EXPECT_EQ(params(spacer).is_spacer, 1);
    });
}

// The proposal is swapped on the way in and the answer on the way out: {10, 200} is asked as {200,
// 10}, the line answers {200, 1}, and the result is {1, 200}.
TEST(VerticalDivider, IsMeasuredAsAHorizontalLineWithTheSidesExchanged) {
    LayoutStub cx;
    // A horizontal line as long as the width offered and 1 thick.
    cx.intrinsic = [](core::Proposal p) { return core::Size{p.width.value_or(0), 1.0}; };
    const core::Size size = VerticalDividerLayout().measure(cx, {}, core::Proposal{10.0, 200.0});
    ASSERT_EQ(cx.intrinsic_asked.size(), 1u);
    EXPECT_EQ(cx.intrinsic_asked[0], (core::Proposal{200.0, 10.0}));
    EXPECT_EQ(size, (core::Size{1.0, 200.0}));
}

TEST(FullWidthLayoutTest, TheChildTakesTheWidthOfferedAtTheHeightItNeeds) {
    struct Row {
        std::optional<double> proposed;
        double child_width;
        core::Size expected;
    };
    // The larger of the offered and the child's width wins: 300 over 120, but 180 over 100.
    // Without an offer the child's 120 stands, and a NaN child width is passed over in favour of
    // the 300 offered.
    const Row rows[] = {{300.0, 120.0, {300, 40}}, {100.0, 180.0, {180, 40}}, {std::nullopt, 120.0, {120, 40}},
                        {300.0, std::nan(""), {300, 40}}};
    for (const Row& row : rows) {
        LayoutStub cx;
        std::vector<core::Proposal> asked;
        const NodeId child = cx.add([&](core::Proposal p) {
            asked.push_back(p);
            return core::Size{row.child_width, 40.0};
        });
        const std::vector<NodeId> children{child};
        const core::Size size = FullWidthLayout().measure(cx, children, core::Proposal{row.proposed, 500.0});
        EXPECT_EQ(size, row.expected) << row.proposed.value_or(-1) << " " << row.child_width;
        // The 500 offered as height is not passed on; the child is asked with an open height, so
        // it answers with what it needs.
        EXPECT_EQ(asked.back(), (core::Proposal{row.proposed, std::nullopt}));
    }
    LayoutStub empty;
    // With no child the height is 0 and the offered width is kept, except that a negative one is
    // raised to 0.
    EXPECT_EQ(FullWidthLayout().measure(empty, {}, core::Proposal{-5.0, 10.0}), (core::Size{0, 0}));
    EXPECT_EQ(FullWidthLayout().measure(empty, {}, core::Proposal{70.0, 10.0}), (core::Size{70, 0}));

    LayoutStub cx;
    const NodeId child = cx.add_fixed(50, 30);
    const std::vector<NodeId> children{child};
    // The child gets the full 320 of width but only its measured height of 30, not the 100 of the
    // rect.
    FullWidthLayout().place(cx, children, core::Rect{0, 0, 320, 100});
    EXPECT_EQ(cx.placed_at(child), (core::Rect{0, 0, 320, 30}));
}

}  // namespace
}  // namespace yat::pieces
