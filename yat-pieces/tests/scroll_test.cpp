// The scroll pieces on the real tree: what a scroll asks the backend and creates,
// its request, offset, phase and zoom bindings, keyboard dismissal, and how the
// scroll layouts size and place their content.
#include <cmath>
#include <limits>
#include <map>
#include <type_traits>

#include <gtest/gtest.h>

#include "layout_stub.hpp"
#include "scroll_fixture.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/layout/cell_and_scroll_layouts.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/containers/scroll.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::pieces {
namespace {

using core::Cap;
using core::SupportLevel;

// A binding that counts its writes, over a signal.
template <class T>
struct CountedBinding final : reactive::ValueBinding<T> {
    explicit CountedBinding(T initial) : value(reactive::create_signal(std::move(initial))) {}
    T get() const override { return value.get(); }
    T get_untracked() const override { return value.get_untracked(); }
    // The log keeps the number as given while the signal gets the shifted one: with a shift of
    // 1e-6, set(2.0) records 2.0 and stores 2.000001. Writes made by the test itself are recorded
    // too, so tests check the log before calling this or look at the signal instead.
    bool set(T next) const override {
        writes.push_back(next);
        if constexpr (std::is_same_v<T, double>) next += shift;
        value.set(std::move(next));
        return true;
    }
    reactive::Signal<T> value;
    double shift = 0.0;  // a binding that keeps numbers a little off what it was given
    // Mutable because set is const in the binding interface and still has to record.
    mutable std::vector<T> writes;
};

template <class T>
struct CountedCell {
    // The same binding seen from two sides: the test keeps this pointer to read the writes and to
    // set values, while the cell goes into the scroll's description.
    std::shared_ptr<CountedBinding<T>> binding;
    reactive::BindingCell<T> cell;
};
template <class T>
CountedCell<T> counted_binding(T initial) {
    auto binding = std::make_shared<CountedBinding<T>>(std::move(initial));
    // The cell is a signal holding a shared pointer, so the binding lives on in the cell even when
    // the test drops its own pointer.
    return {binding, reactive::create_signal(std::shared_ptr<reactive::ValueBinding<T>>(binding))};
}

// A native leaf of a fixed size.
core::BoxedPiece scroll_leaf(double width, double height) {
    return core::box_piece(core::decorate(testing::NativeLeaf{}).size(width, height));
}

class ScrollTest : public testing::ScrollingTest {
public:
    void start_scrolls(double width = 800.0, double height = 600.0) { start_scrolling(width, height); }

    // Builds under the main root in a scope of its own.
    std::pair<NodeId, ScopeKey> build_scroll(Scroll scroll) {
        // A scope of its own lets effects_in count what this one scroll created, and lets a test
        // dispose the scroll's reactive parts while its node stays in the tree.
        const ScopeKey scope = reactive::create_child_scope();
        const NodeId node = reactive::with_owner(scope, [&] { return std::move(scroll).build(tree->main_root()); });
        return {node, scope};
    }
};

using testing::effects_in;

TEST_F(ScrollTest, ADefaultScrollAsksOnceAndMakesOnlyItsNodeAndContent) {
    run([&](auto&) {
        start_scrolls();
        const auto [node, scope] = build_scroll(Scroll{.content = scroll_leaf(10, 10)});
        // The single capability question is asked although nothing is bound; a second one comes
        // only with keyboard dismissal, as the table of the next test shows.
        EXPECT_EQ(questions(), 1u);
        EXPECT_EQ(tree->kind(node), "yat.scroll");
        EXPECT_EQ(tree->child_count(node), 1u);
        EXPECT_EQ(scroll_props.at(node.bits()), core::ScrollProps{});
        const auto [params, boundary] = created.at(node.bits());
        EXPECT_TRUE(boundary);
        EXPECT_EQ(params.fills_width, 1);
        EXPECT_EQ(params.fills_height, 1);
        // With nothing bound, the scroll adds no effect and no event handler.
        EXPECT_EQ(effects_in(scope), 0u);
        EXPECT_TRUE(tree->event_handlers(node).empty());
    });
}

TEST_F(ScrollTest, ReportsFollowTheBindingsAndTheBackendsAnswers) {
    constexpr auto yes = SupportLevel::Supported, emulated = SupportLevel::Partial, no = SupportLevel::Unsupported;
    struct Case {
        const char* name;
        bool dismiss, phase_bound, offset_bound;
        SupportLevel phases, dismissal;
        std::size_t questions;
        bool reports_offset, reports_phases;
    };
    // Phases are needed for a phase binding or an emulated dismissal. They are reported whenever
    // they are needed; offsets are reported for an offset binding, or when phases are needed and
    // the backend does not fully support them. So an emulated dismissal with native phases reports
    // phases alone, and with partial phases it reports both. Dismissal that is native or
    // unsupported needs no reports.
    const Case cases[] = {
        {"dismissal done natively", true, false, false, yes, yes, 2, false, false},
        {"dismissal unsupported", true, false, false, yes, no, 2, false, false},
        {"dismissal emulated, native phases", true, false, false, yes, emulated, 2, false, true},
        {"dismissal emulated, emulated phases", true, false, false, emulated, emulated, 2, true, true},
        {"dismissal emulated, no phases", true, false, false, no, emulated, 2, true, true},
        {"phase binding, native phases", false, true, false, yes, emulated, 1, false, true},
        {"phase binding, phases made here", false, true, false, no, yes, 1, true, true},
        {"offset binding only", false, false, true, emulated, yes, 1, true, false},
    };
    for (const Case& c : cases) {
        run([&](auto&) {
            start_scrolls();
            // The answers go in after start_scrolls, which clears them, and before the build,
            // which is when the scroll asks.
            support = {{Cap::ScrollPhases, c.phases}, {Cap::ScrollKeyboardDismiss, c.dismissal}};
            Scroll scroll{.content = scroll_leaf(10, 10), .dismiss_keyboard_on_drag = c.dismiss};
            if (c.phase_bound) scroll.phase = counted_binding(ScrollPhase::Idle).cell;
            if (c.offset_bound) scroll.offset = counted_binding(core::Point{}).cell;
            const NodeId node = build_scroll(std::move(scroll)).first;
            const core::ScrollProps& props = scroll_props.at(node.bits());
            EXPECT_EQ(questions(), c.questions) << c.name;
            EXPECT_EQ(props.reports_offset, c.reports_offset) << c.name;
            EXPECT_EQ(props.reports_phases, c.reports_phases) << c.name;
            EXPECT_EQ(props.dismiss_keyboard_on_drag, c.dismiss) << c.name;
            // Offsets and phases share one handler, so a scroll reporting both still has a single
            // one.
            EXPECT_EQ(tree->event_handlers(node).size(), c.reports_offset || c.reports_phases ? 1u : 0u) << c.name;
        });
    }
}

TEST_F(ScrollTest, PropsCarryTheDescriptionAndTheLayoutTheInsets) {
    run([&](auto&) {
        start_scrolls();
        const core::ZoomRange range{0.5, 4};
        const core::ScrollSnap snap{core::ScrollSnap::Kind::Interval, 40};
        const NodeId node = build_scroll(Scroll{.content = scroll_leaf(10, 10), .zoom = range, .snap = snap,
                                                .horizontal = true, .hide_indicators = true, .reserved_a = 7,
                                                .reserved_b = 9})
                                .first;
        // The props recorded at creation must hold the values of the description unchanged,
        // including the two reserved numbers.
        const core::ScrollProps& props = scroll_props.at(node.bits());
        EXPECT_EQ(props.zoom, range);
        EXPECT_EQ(props.snap, snap);
        EXPECT_TRUE(props.horizontal);
        EXPECT_TRUE(props.hide_indicators);
        EXPECT_EQ(props.reserved_a, 7);
        EXPECT_EQ(props.reserved_b, 9);
    });
}

TEST_F(ScrollTest, EachDragStartTakesTheFocusAwayWhenDismissalIsEmulated) {
    run([&](auto& loop) {
        start_scrolls();
        support = {{Cap::ScrollPhases, SupportLevel::Supported}, {Cap::ScrollKeyboardDismiss, SupportLevel::Partial}};
        const NodeId field = core::append_native_child(tree->main_root(), "yat.label", core::PropsRef(), {});
        const NodeId node =
            build_scroll(Scroll{.content = scroll_leaf(10, 10), .dismiss_keyboard_on_drag = true}).first;
        // The field holds the focus before the first drag. The calls are cleared next so that the
        // count below covers the drags alone.
        core::record_focus(field, true);
        recording->clear_calls();
        const std::uint8_t reports[] = {1, 1, 2, 1, 0, 1};  // drags begin at the first, fourth and sixth
        for (std::uint8_t phase : reports) {
            fake->emit(node, core::ev::ScrollPhase{phase});
            // Draining after each report has them handled one at a time, in order.
            loop.run_pending();
        }
        // A drag starts when a report of 1 follows something other than 1. The second report
        // repeats the first and asks for nothing, while those after 2 and after 0 count again,
        // which makes three calls.
        EXPECT_EQ(recording->count(core::TreeOp::focus), 3u);
        EXPECT_NE(recording->log_text().find("focus"), std::string::npos);
    });
}

TEST_F(ScrollTest, ARequestHeldAtTheBuildIsInertAndLaterOnesScrollOnceEach) {
    run([&](auto& loop) {
        start_scrolls();
        auto request = counted_binding(std::optional<core::ScrollTarget>(core::scroll::Top{}));
        const NodeId node = build_scroll(Scroll{.content = scroll_leaf(10, 10), .request = request.cell}).first;
        loop.run_pending();
        EXPECT_TRUE(scrolled.empty());
        // The held request is not cleared either: the build leaves the binding as it found it.
        EXPECT_TRUE(request.binding->writes.empty());

        // Bottom comes twice to show that an equal request scrolls again, which works because the
        // binding was emptied in between. The empty step must cause no scroll.
        const std::optional<core::ScrollTarget> steps[] = {core::scroll::Bottom{}, core::scroll::Bottom{}, std::nullopt,
                                                           core::scroll::Element{"row-3"}};
        std::size_t expected = 0;
        for (const auto& step : steps) {
            request.binding->set(step);
            loop.run_pending();
            if (step) ++expected;
            ASSERT_EQ(scrolled.size(), expected);
            EXPECT_EQ(request.binding->value.get_untracked(), std::nullopt) << "cleared after acting";
            if (!step) continue;
            EXPECT_EQ(scrolled.back().node, node);
            EXPECT_EQ(scrolled.back().target, *step);
            EXPECT_TRUE(scrolled.back().animated);
        }
        // Three requests reached the tree, but only the two to Bottom became a native scroll;
        // "row-3" names no element here.
        EXPECT_EQ(fake->count(core::BackendOp::scroll_to_rect), 2u) << "the element is not in the tree";

        // Two requests before the drain: one scroll, to the last.
        request.binding->set(core::scroll::Top{});
        request.binding->set(core::scroll::Bottom{});
        // The request is read when the drain runs the effect, by which time Bottom has replaced
        // Top.
        loop.run_pending();
        ASSERT_EQ(scrolled.size(), expected + 1);
        EXPECT_EQ(scrolled.back().target, core::ScrollTarget(core::scroll::Bottom{}));
        EXPECT_EQ(request.binding->value.get_untracked(), std::nullopt);
    });
}

TEST_F(ScrollTest, OffsetsAreWrittenOnlyWhenTheyDifferAndNaNAlways) {
    run([&](auto& loop) {
        start_scrolls();
        auto offset = counted_binding(core::Point{0, 40});
        const NodeId node = build_scroll(Scroll{.content = scroll_leaf(10, 10), .offset = offset.cell}).first;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The first report equals the bound value and is dropped, the second is written, the third
        // repeats it. NaN is unequal even to itself, so both NaN reports are written, which makes
        // three writes in total.
        const core::Point reports[] = {{0, 40}, {0, 60}, {0, 60}, {nan, 60}, {nan, 60}};
        for (const core::Point& p : reports) {
            fake->emit(node, core::ev::ScrollOffset{p.x, p.y});
            loop.run_pending();
        }
        ASSERT_EQ(offset.binding->writes.size(), 3u);
        EXPECT_EQ(offset.binding->writes[0], (core::Point{0, 60}));
        EXPECT_TRUE(std::isnan(offset.binding->writes[1].x));
        EXPECT_TRUE(std::isnan(offset.binding->writes[2].x));
    });
}

TEST_F(ScrollTest, PhasesMadeFromOffsetsAreOneDragThenIdleAfterTheQuietTime) {
    run([&](auto& loop) {
        start_scrolls();
        // Without native phases the scroll derives them from offset reports, and a timer supplies
        // the end of the drag.
        support = {{Cap::ScrollPhases, SupportLevel::Unsupported}};
        auto phase = counted_binding(ScrollPhase::Idle);
        const NodeId node = build_scroll(Scroll{.content = scroll_leaf(10, 10), .phase = phase.cell}).first;
        for (int i = 0; i < 10; ++i) {
            // Ten reports 20 ms apart span 180 ms, longer than the quiet time of 150 ms. A timer
            // that did not restart with each report would write Idle in the middle of the drag.
            if (i) loop.advance(20);
            fake->emit(node, core::ev::ScrollOffset{0, 10.0 * i});
            fake->emit(node, core::ev::ScrollPhase{2});  // a native report here is ignored
            loop.run_pending();
        }
        EXPECT_EQ(phase.binding->writes, std::vector<ScrollPhase>{ScrollPhase::Dragging});
        // Counted from the last offset report: still dragging after 149 ms, idle at 150 ms.
        loop.advance(149);
        EXPECT_EQ(phase.binding->writes.size(), 1u);
        loop.advance(1);
        EXPECT_EQ(phase.binding->writes, (std::vector<ScrollPhase>{ScrollPhase::Dragging, ScrollPhase::Idle}));
        // The timer fires once; further quiet adds no second Idle.
        loop.advance(1000);
        EXPECT_EQ(phase.binding->writes.size(), 2u);
    });
}

TEST_F(ScrollTest, NativePhasesPassOnInOrderAndOnlyChanges) {
    run([&](auto& loop) {
        start_scrolls();
        auto phase = counted_binding(ScrollPhase::Idle);
        const NodeId node = build_scroll(Scroll{.content = scroll_leaf(10, 10), .phase = phase.cell}).first;
        // Repeated values are dropped, so 1, 1, 2, 2, 0 gives three writes. The final 7 adds none.
        for (std::uint8_t p : {1, 1, 2, 2, 0, 7}) {
            fake->emit(node, core::ev::ScrollPhase{p});
            loop.run_pending();
        }
        fake->emit(node, core::ev::ScrollOffset{0, 5});  // makes no phase
        // Waits well past the 150 ms quiet time, so a phase derived from the offset would have
        // appeared by now.
        loop.advance(500);
        EXPECT_EQ(phase.binding->writes,
                  (std::vector<ScrollPhase>{ScrollPhase::Dragging, ScrollPhase::Decelerating, ScrollPhase::Idle}));
    });
}

TEST_F(ScrollTest, ZoomFollowsTheViewAndTheProgramWithoutEchoes) {
    struct Case {
        const char* name;
        std::optional<core::ZoomRange> range;
        double set;
        double sent;
    };
    // A value set by the program is clamped to the range before it is sent: within 0.5 to 2.5, 3.0
    // goes out as 2.5 and 0.1 as 0.5. With no range it goes out unchanged.
    const Case cases[] = {{"no range", std::nullopt, 3.0, 3.0},
                          {"above the range", core::ZoomRange{0.5, 2.5}, 3.0, 2.5},
                          {"below the range", core::ZoomRange{0.5, 2.5}, 0.1, 0.5}};
    for (const Case& c : cases) {
        run([&](auto& loop) {
            start_scrolls();
            auto factor = counted_binding(1.0);
            const NodeId node =
                build_scroll(Scroll{.content = scroll_leaf(10, 10), .zoom = c.range, .zoom_factor = factor.cell}).first;
            // Lets the effect settle on the initial factor; the empty zooms checked below show
            // that this value is not sent either.
            loop.run_pending();
            fake->emit(node, core::ev::ScrollZoom{2.0});
            loop.run_pending();
            // Checked before the test sets the factor itself, since that call is recorded as well.
            EXPECT_EQ(factor.binding->writes, std::vector<double>{2.0}) << c.name;
            EXPECT_TRUE(zooms.empty()) << c.name << ": the view's own value is not sent back";
            factor.binding->set(c.set);
            loop.run_pending();
            ASSERT_EQ(zooms.size(), 1u) << c.name;
            EXPECT_EQ(zooms[0].first, node);
            EXPECT_EQ(zooms[0].second, (core::ZoomPatch{c.sent, true})) << c.name;
        });
    }
}

TEST_F(ScrollTest, AValueWithinTheEchoMarginOfTheLastReportIsNotSentBack) {
    struct Case {
        double shift;
        bool sent;
    };
    // The view reports 2.0 and the binding stores 2.0 plus the shift. The effect compares the
    // stored value with the last report: differences of 1e-10 and 5e-10 count as an echo, 1e-6
    // does not. The margin keeps a binding that rounds slightly from sending its view a correction
    // after every report.
    for (const Case c : {Case{1e-10, false}, Case{-5e-10, false}, Case{1e-6, true}}) {
        run([&](auto& loop) {
            start_scrolls();
            auto factor = counted_binding(1.0);
            factor.binding->shift = c.shift;
            const NodeId node = build_scroll(Scroll{.content = scroll_leaf(10, 10), .zoom_factor = factor.cell}).first;
            fake->emit(node, core::ev::ScrollZoom{2.0});
            loop.run_pending();
            ASSERT_EQ(zooms.size(), c.sent ? 1u : 0u) << c.shift;
            if (c.sent) {
                // What is sent is the binding's value, not the reported one. Exact comparison
                // holds because both sides come from the same addition.
                EXPECT_EQ(zooms[0].second.zoom, 2.0 + c.shift);
            }
        });
    }
}

TEST_F(ScrollTest, ANaNZoomIsNeverAnEcho) {
    run([&](auto& loop) {
        start_scrolls();
        auto factor = counted_binding(1.0);
        const NodeId node = build_scroll(Scroll{.content = scroll_leaf(10, 10), .zoom_factor = factor.cell}).first;
        fake->emit(node, core::ev::ScrollZoom{std::numeric_limits<double>::quiet_NaN()});
        loop.run_pending();
        // A difference with NaN is NaN and lies within no margin, so the value counts as the
        // program's own and goes back to the view.
        ASSERT_EQ(zooms.size(), 1u);
        EXPECT_TRUE(std::isnan(zooms[0].second.zoom));
    });
}

TEST_F(ScrollTest, ASwappedRangePanicsInsideTheEffectAndTheNextDrainRuns) {
    run([&](auto& loop) {
        start_scrolls();
        yat::testing::LogCapture log;
        auto factor = counted_binding(1.0);
        // A minimum above the maximum does not fail the build; the range is checked when the
        // effect has a factor to clamp.
        build_scroll(Scroll{.content = scroll_leaf(10, 10), .zoom = core::ZoomRange{3.0, 1.0}, .zoom_factor = factor.cell});
        auto other = reactive::create_signal(0);
        std::vector<int> seen;
        // An unrelated effect, used to see whether the reactive system still works after another
        // effect has panicked.
        reactive::create_effect([&] { seen.push_back(other.get()); });
        factor.binding->set(2.0);
        loop.run_pending();
        // The panic is caught during the drain and logged once, and no zoom reaches the view.
        EXPECT_EQ(log.count("min <= max"), 1u);
        EXPECT_TRUE(zooms.empty());
        other.set(5);
        loop.run_pending();
        // The value 5 arrives through a later drain, so the failed effect did not leave the queue
        // stuck.
        EXPECT_EQ(seen, (std::vector<int>{0, 5}));
    });
}

TEST_F(ScrollTest, ABoundScrollMakesItsEffectsAndHandlersUnderItsOwner) {
    run([&](auto& loop) {
        start_scrolls();
        auto factor = counted_binding(1.0);
        auto offset = counted_binding(core::Point{});
        // The request binding is a temporary whose pointer is dropped at the end of this
        // statement; the cell keeps it alive.
        const auto [node, scope] = build_scroll(Scroll{.content = scroll_leaf(10, 10),
                                                       .request = counted_binding(std::optional<core::ScrollTarget>()).cell,
                                                       .offset = offset.cell,
                                                       .zoom_factor = factor.cell});
        // One effect follows the request and one the zoom factor. The offset is written from
        // reports and adds no effect.
        EXPECT_EQ(effects_in(scope), 2u);
        // One handler takes the scroll reports and the other the zoom.
        EXPECT_EQ(tree->event_handlers(node).size(), 2u);
        // The scope goes while the node stays in the tree, so the events below still have a target
        // but must no longer reach the bindings.
        reactive::dispose_scope(scope);
        fake->emit(node, core::ev::ScrollOffset{1, 1});
        fake->emit(node, core::ev::ScrollZoom{4});
        loop.run_pending();
        EXPECT_TRUE(offset.binding->writes.empty());
        EXPECT_TRUE(factor.binding->writes.empty());
    });
}

TEST_F(ScrollTest, InsetsPadTheContentAndTheContentSizeCoversTheViewport) {
    struct Case {
        const char* name;
        bool horizontal;
        double content_width, content_height;
        core::Size content_size;
        core::Rect placed;
    };
    // The window is 400 x 300; insets are 10 on every edge.
    const Case cases[] = {
        {"taller content scrolls", false, 100, 500, {400, 520}, {10, 10, 380, 500}},
        {"shorter content fills the viewport", false, 100, 50, {400, 300}, {10, 10, 380, 280}},
        {"wider content scrolls sideways", true, 900, 40, {920, 300}, {10, 10, 900, 280}},
        {"narrower content fills the width", true, 100, 40, {400, 300}, {10, 10, 380, 280}},
    };
    for (const Case& c : cases) {
        run([&](auto&) {
            start_scrolls(400, 300);
            const NodeId node = build_scroll(Scroll{.content = scroll_leaf(c.content_width, c.content_height),
                                                    .insets = {10, 10, 10, 10},
                                                    .horizontal = c.horizontal})
                                    .first;
            // Frames and content sizes exist only after a layout pass.
            core::relayout();
            const NodeId content = *tree->first_child(node);
            EXPECT_EQ(tree->frame(node), (core::Rect{0, 0, 400, 300})) << c.name;
            EXPECT_EQ(content_sizes.at(*tree->native_handle(node)), c.content_size) << c.name;
            EXPECT_EQ(tree->frame(content), c.placed) << c.name;
        });
    }
}

// The measured height is the smaller of the content's and the offered one: 120 against 400 stays
// 120, against 100 becomes 100. A NaN offer sets no limit.
TEST(FitWidthScrollLayout, MeasuresToTheContentUpToTheOfferedHeight) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        core::Proposal proposal;
        core::Size size;
    };
    // The content is 120 high at any width, and as wide as offered (80 when not).
    const Case cases[] = {
        {"no proposal", {}, {80, 120}},
        {"width only", {300.0, std::nullopt}, {300, 120}},
        {"taller offer", {300.0, 400.0}, {300, 120}},
        {"shorter offer", {300.0, 100.0}, {300, 100}},
        {"NaN height", {300.0, nan}, {300, 120}},
    };
    for (const Case& c : cases) {
        testing::LayoutStub stub;
        std::vector<core::Proposal> offered;
        const NodeId content = stub.add([&](core::Proposal p) {
            offered.push_back(p);
            return core::Size{p.width.value_or(80), 120};
        });
        const core::FitWidthScrollLayout layout;
        const core::Size size = layout.measure(stub, std::span<const NodeId>(&content, 1), c.proposal);
        EXPECT_EQ(size, c.size) << c.name;
        // The content is measured once, with the offered width passed on and the height left open,
        // so that it reports its full height.
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].width, c.proposal.width) << c.name;
        EXPECT_FALSE(offered[0].height) << c.name << ": no height limit";
    }
}

// A stub whose scroll bars take room, to see the fitted content narrowed.
class ScrollBarStub final : public core::LayoutChildren {
public:
    core::Size measure_child(NodeId, core::Proposal p) override {
        // A missing width is logged as -1 to keep it apart from a real width of 0, which the
        // widest scroll bar produces.
        widths.push_back(p.width.value_or(-1));
        return {p.width.value_or(0), height};
    }
    void place_child(NodeId, core::Rect rect) override { placed = rect; }
    void place_child_unmirrored(NodeId, core::Rect rect) override { placed = rect; }
    core::LayoutParams child_params(NodeId) override { return {}; }
    std::vector<NodeId> child_children(NodeId) override { return {}; }
    core::Size intrinsic_size(core::Proposal) override { return {}; }
    std::optional<double> child_baseline(NodeId, double, double) override { return std::nullopt; }
    void set_content_size(double w, double h) override { content = core::Size{w, h}; }
    // Room is taken by the vertical bar alone, since the fitted content narrows in width.
    double scroll_bar_inset(bool vertical) override { return vertical ? bar : 0.0; }
    void report_overflow(double, double) override {}

    // The measured height does not depend on the width, so a second measurement shows up in widths
    // without changing the height.
    double height = 0, bar = 0;
    std::vector<double> widths;
    core::Rect placed;
    core::Size content;
};

TEST(FitWidthScrollLayout, PlacesTheContentAtTheViewsWidthAndAtLeastItsHeight) {
    struct Case {
        const char* name;
        double content_height, bar;
        core::Rect rect;
        std::vector<double> widths;
        core::Rect placed;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The content is first measured at the full width. If it is higher than the view and the bar
    // takes room, it is measured again at the remaining width: 300 - 12 = 288. A bar of 400 would
    // leave -100, which is raised to 0. Content that fits is stretched to the view's height, 100
    // to 200, and a NaN view height leaves the content's own.
    const Case cases[] = {
        {"fits", 100, 12, {0, 0, 300, 200}, {300}, {0, 0, 300, 200}},
        {"overflows, no bar", 500, 0, {0, 0, 300, 200}, {300}, {0, 0, 300, 500}},
        {"overflows, a bar of 12", 500, 12, {0, 0, 300, 200}, {300, 288}, {0, 0, 288, 500}},
        {"a bar wider than the view", 500, 400, {0, 0, 300, 200}, {300, 0}, {0, 0, 0, 500}},
        {"NaN height", 100, 0, {0, 0, 300, nan}, {300}, {0, 0, 300, 100}},
    };
    for (const Case& c : cases) {
        ScrollBarStub stub;
        stub.height = c.content_height;
        stub.bar = c.bar;
        const NodeId content{1, 1};
        core::FitWidthScrollLayout().place(stub, std::span<const NodeId>(&content, 1), c.rect);
        // The list of widths doubles as a count: one entry means no second measurement was made.
        EXPECT_EQ(stub.widths, c.widths) << c.name;
        EXPECT_EQ(stub.placed, c.placed) << c.name;
        // The content size reported to the view equals the placed rectangle, so stretched content
        // gives nothing to scroll.
        EXPECT_EQ(stub.content, (core::Size{c.placed.width, c.placed.height})) << c.name;
    }
}

TEST_F(ScrollTest, AFittedScrollIsAPlainScrollAsHighAsItsContentInAColumn) {
    run([&](auto&) {
        start_scrolls(400, 300);
        // The outer scroll gives its column no height limit.
        std::optional<NodeId> fitted;
        std::vector<core::BoxedPiece> rows;
        // The fitted scroll's node is made deep inside the column, so a callback after its build
        // hands the id out to the test.
        rows.push_back(core::box_piece(core::decorate(FittedScroll{scroll_leaf(50, 120)}).push_after_build([&](NodeId node) {
            fitted = node;
        })));
        rows.push_back(scroll_leaf(50, 30));
        Container column{.children = std::move(rows)};
        // Container::build is a static function that consumes a Container; this wrapper gives it
        // the member build that decorate is used with here. The && qualifier fits, because the
        // column is moved out and can be built once.
        struct Column {
            Container column;
            NodeId build(const NodeId& parent) && { return Container::build(std::move(column), parent); }
        };
        build_scroll(Scroll{.content = core::box_piece(core::decorate(Column{std::move(column)}))});
        core::relayout();
        ASSERT_TRUE(fitted);
        EXPECT_EQ(questions(), 1u) << "only the outer scroll asks";
        EXPECT_EQ(scroll_props.at(fitted->bits()), core::ScrollProps{});
        const auto [params, boundary] = created.at(fitted->bits());
        EXPECT_TRUE(boundary);
        EXPECT_EQ(params.fills_width, 1);
        // Unlike a plain scroll, a fitted one does not fill the height, which leaves the column to
        // give it the height it measures.
        EXPECT_EQ(params.fills_height, 0);
        // The full 400 of the window in width, but 120 in height as its content asks, although the
        // window is 300 high.
        EXPECT_EQ(tree->frame(*fitted), (core::Rect{0, 0, 400, 120}));
        const NodeId content = *tree->first_child(*fitted);
        EXPECT_EQ(tree->frame(content)->width, 400) << "the content is as wide as the scroll";
        EXPECT_TRUE(tree->event_handlers(*fitted).empty());
    });
}

}  // namespace
}  // namespace yat::pieces
