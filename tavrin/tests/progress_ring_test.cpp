// The progress ring on the real tree and the fake toolkit: the fraction its item's
// text names, the colour, and the size it draws at before and after its first
// layout.
#include <gtest/gtest.h>

#include "tavrin/views/progress_ring.hpp"
#include "view_fixture.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/reactive/signal.hpp"

namespace tavrin {
namespace {

using testing::ViewTest;
using yat::spec::CanvasCommand;
using yat::spec::CanvasShape;

// What the fake toolkit was asked to draw, in order: arcs[i] was stroked with paints[i], so the
// last entries are the ring's latest drawing.
struct Drawn {
    std::vector<CanvasShape::Arc> arcs;
    std::vector<yat::spec::Paint> paints;
};

// Keeps every arc the toolkit is asked to draw.
void record_arcs(yat::core::testing::InMemoryBackend& fake, Drawn& drawn) {
    fake.answers.draw_canvas = [&drawn](yat::core::NativeHandle, const std::vector<CanvasCommand>& commands,
                                        std::optional<yat::core::Size>) {
        // A failed ASSERT returns from this lambda before commands[0] is read, so an empty drawing
        // fails the test and records nothing.
        ASSERT_EQ(commands.size(), 1u);
        const auto& stroke = std::get<CanvasCommand::Stroke>(commands[0].value);
        EXPECT_EQ(stroke.style.width, 2.0);
        drawn.arcs.push_back(std::get<CanvasShape::Arc>(stroke.shape.value));
        drawn.paints.push_back(stroke.paint);
    };
}

YAT_CORE_TEST(ViewTest, RingsSweepTheNamedEntrysFractionClamped) {
    self.start();
    Drawn drawn;
    record_arcs(*self.fake, drawn);
    auto text = yat::reactive::create_signal(std::optional<std::string>());
    // The name half appears twice to fix which entry counts: the first, so 0.5 * 360 gives 180 and
    // the later 0.9 is ignored.
    const std::vector<RingEntry> entries = {
        {"half", 0.5}, {"none", std::nullopt}, {"over", 1.5}, {"under", -0.25}, {"half", 0.9}};
    self.build(progress_ring({.text = [=] { return text.get(); },
                              .color = [] { return std::optional(yat::spec::Color::rgba(1, 0, 0)); },
                              .entries = [=] { return entries; }}));
    // The layout gives the ring its size before the first check: an arc 18 across with a stroke of
    // 2 covers 20.
    yat::core::relayout();
    loop.run_pending();
    ASSERT_FALSE(drawn.arcs.empty());
    EXPECT_EQ(drawn.arcs.back(), (CanvasShape::Arc{-90, 0, 1, 1, 18, 18})) << "no text: an empty ring";
    EXPECT_EQ(drawn.paints.back(), yat::spec::Paint(yat::spec::Color::rgba(1, 0, 0)));

    struct Case {
        std::optional<std::string> text;
        double sweep;
    };
    // A fraction is clamped to 0..1 before it becomes degrees: 1.5 gives 360 and -0.25 gives 0. No
    // fraction, an unknown name and no text give 0 too. Ending on half leaves a sweep of 180 for
    // the count below.
    const std::vector<Case> cases = {
        {"half", 180}, {"none", 0}, {"over", 360}, {"under", 0}, {"missing", 0}, {std::nullopt, 0}, {"half", 180}};
    for (const Case& c : cases) {
        text.set(c.text);
        loop.run_pending();
        EXPECT_EQ(drawn.arcs.back(), (CanvasShape::Arc{-90, c.sweep, 1, 1, 18, 18})) << c.text.value_or("<none>");
    }
    // From 180, none draws once with a sweep of 0; missing also means 0, so it adds no drawing.
    const std::size_t draws = drawn.arcs.size();
    for (const char* named : {"none", "missing"}) {
        text.set(std::optional<std::string>(named));
        loop.run_pending();
    }
    EXPECT_EQ(drawn.arcs.size(), draws + 1) << "equal drawings are not sent again";
}

YAT_CORE_TEST(ViewTest, ARingWithoutAFrameDrawsEmptyUntilItsFirstLayout) {
    self.start();
    Drawn drawn;
    record_arcs(*self.fake, drawn);
    auto color = yat::reactive::create_signal(std::optional<yat::spec::Color>());
    self.build(progress_ring({.text = [] { return std::optional<std::string>("done"); },
                              .color = [=] { return color.get(); },
                              .entries = [] { return std::vector<RingEntry>{{"done", 1.0}}; }}));
    // Building draws once without waiting for the loop, at size 0 by 0 but already with the full
    // sweep of 1.0 * 360.
    ASSERT_EQ(drawn.arcs.size(), 1u);
    EXPECT_EQ(drawn.arcs[0], (CanvasShape::Arc{-90, 360, 1, 1, 0, 0}));
    // A new colour alone must cause a drawing, although the arc stays equal.
    color.set(yat::spec::Color::rgba(0, 1, 0));
    loop.run_pending();
    ASSERT_EQ(drawn.arcs.size(), 2u);
    EXPECT_EQ(drawn.arcs[1], (CanvasShape::Arc{-90, 360, 1, 1, 0, 0})) << "still no frame";
    yat::core::relayout();
    loop.run_pending();
    ASSERT_EQ(drawn.arcs.size(), 3u);
    EXPECT_EQ(drawn.arcs[2], (CanvasShape::Arc{-90, 360, 1, 1, 18, 18}));
    EXPECT_EQ(drawn.paints[2], yat::spec::Paint(yat::spec::Color::rgba(0, 1, 0)));
}

}  // namespace
}  // namespace tavrin
