// Scroll containers on the stand-in's scroll viewer: snapping, phases, the
// range brought into view, hidden bars and zoom.
#include <algorithm>
#include <limits>

#include "input_support.hpp"
#include "yat/platform/xaml/direct_manipulation.hpp"
#include "yat/platform/xaml/lists.hpp"

namespace input_tests {
namespace {

// Turns each callback into one string, which the tests compare literally. Report 0 keeps both
// offsets; every other code keeps only `a` and drops `b`. With {:g} whole numbers print without
// decimals, so code 1 with 2.0 gives "1 2" and code 2 with 4.0 gives "2 4". The context number is
// ignored.
void report_scroll(uint64_t, int32_t report, double a, double b) {
    reports.push_back(report == 0 ? fmt::format("offsets {:g},{:g}", a, b) : fmt::format("{} {:g}", report, a));
}

// Holds the two raw handles and a typed reference to the same viewer. It has no destructor, so
// each test body ends by destroying the content handle and then the viewer handle itself.
struct Scroller {
    void* viewer = nullptr;
    void* content = nullptr;
    muxc::ScrollViewer view{nullptr};
};

// A vertical 100 x 100 viewer over 100 x 1000 of content.
Scroller make_scroller(Driver& d, int horizontal = 0) {
    Scroller s;
    s.viewer = yat_xaml_scroll_new(&s.content, horizontal);
    s.view = element_as<muxc::ScrollViewer>(s.viewer);
    s.view.Width(100);
    s.view.Height(100);
    // Only the scrolled axis gets 1000; the other matches the viewport's 100. The furthest offset
    // is therefore 1000 - 100 = 900, a bound several tests rely on.
    yat_xaml_scroll_set_content_size(s.content, horizontal ? 1000 : 100, horizontal ? 100 : 1000);
    show(d, s.viewer);
    return s;
}

// Stands in for the end of a scroll gesture. The last argument turns animation off, so the view
// jumps straight to the offset, and the null arguments leave the horizontal offset and the zoom as
// they are. The 400 that follows gives a snap animation time to finish, so callers can read the
// settled offset at once.
void release_at(Driver& d, const Scroller& s, double offset) {
    s.view.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(offset), nullptr, true);
    d.advance(400);
}

TEST(ScrollViewer, MadeForOneAxis) {
    with_driver([](Driver& d) {
        // No configure call follows, so the modes checked here are the ones the viewer has from
        // its creation.
        Scroller s = make_scroller(d, 1);
        EXPECT_EQ(s.view.HorizontalScrollMode(), muxc::ScrollMode::Enabled);
        EXPECT_EQ(s.view.VerticalScrollMode(), muxc::ScrollMode::Disabled);
        EXPECT_EQ(s.view.VerticalScrollBarVisibility(), muxc::ScrollBarVisibility::Disabled);
        EXPECT_EQ(s.view.VerticalContentAlignment(), mux::VerticalAlignment::Top);
        auto canvas = element_as<muxc::Canvas>(s.content);
        EXPECT_EQ(s.view.Content(), canvas);
        EXPECT_EQ(canvas.Width(), 1000);
        yat_xaml_destroy(s.content);
        yat_xaml_destroy(s.viewer);
    });
}

TEST(ScrollViewer, SnapsToTheNearestInterval) {
    // With an interval of 100, 149.6 is 1.496 intervals and rounds to 100, while 150.4 rounds to
    // 200. 100.4 is close enough to a snap point to stay put. 960 is nearest to 1000, which lies
    // past the end, so it settles at the last reachable offset, 900.
    const std::pair<double, double> cases[] = {{149.6, 100}, {150.4, 200}, {100.4, 100.4}, {960, 900}};
    for (auto [released, settled] : cases) {
        SCOPED_TRACE(released);
        with_driver([&](Driver& d) {
            Scroller s = make_scroller(d);
            yat_xaml_scroll_configure(s.viewer, 1, 0, 2, 100, 0, 0, 0, 0, &report_scroll);
            release_at(d, s, released);
            EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), settled);
            yat_xaml_destroy(s.content);
            yat_xaml_destroy(s.viewer);
        });
    }
}

TEST(ScrollViewer, PagesSettleWithinOneViewportAndPhasesGoRound) {
    with_driver([](Driver& d) {
        Scroller s = make_scroller(d);
        // Snap mode 1 needs no interval (the 0 after it): the page is the viewport, 100 here. The
        // last argument turns phase reports on, while the 0 before it keeps offset reports out of
        // the list compared below.
        yat_xaml_scroll_configure(s.viewer, 1, 0, 1, 0, 0, 0, 0, 1, &report_scroll);
        release_at(d, s, 350);  // a fling of several pages
        // The fling starts from 0, so it may settle no further than one viewport away: 100,
        // although 350 lies between the pages at 300 and 400.
        EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), 100);
        // Throws away the fling's own reports, so that the comparison below sees only what the
        // wheel caused.
        take_reports();
        d.wheel(element(s.viewer), -120);  // 48 px down: back to the page it started from
        d.advance(400);
        EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), 100);
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"1 1", "1 2", "1 0"}));
        yat_xaml_destroy(s.content);
        yat_xaml_destroy(s.viewer);
    });
}

TEST(ScrollViewer, ScrollToMovesAsLittleAsShowsTheRange) {
    with_driver([](Driver& d) {
        Scroller s = make_scroller(d);
        int changes = 0;
        s.view.ViewChanged([&](const ::xaml::IInspectable&, const muxc::ScrollViewerViewChangedEventArgs&) { ++changes; });
        // The arguments are the start of the range, its length and whether to animate. 20 to 70
        // already lies inside the visible 0 to 100.
        yat_xaml_scroll_to(s.viewer, 20, 50, 0);  // visible already
        d.advance(50);
        EXPECT_EQ(changes, 0);
        // The range ends at 150 + 200 = 350, and 350 - 100 of viewport gives 250. Aligning the
        // tops would have given 150.
        yat_xaml_scroll_to(s.viewer, 150, 200, 0);  // below and taller: the bottoms align
        d.advance(50);
        EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), 250);
        // The view now covers 250 to 350, so the range at 100 lies above it. This move is
        // animated, hence the longer wait than for the two jumps before.
        yat_xaml_scroll_to(s.viewer, 100, 10, 1);  // above: the tops align
        d.advance(400);
        EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), 100);
        yat_xaml_destroy(s.content);
        yat_xaml_destroy(s.viewer);
    });
}

TEST(ScrollViewer, ScrollToOnAViewerAcrossTakesLeftAndWidth) {
    with_driver([](Driver& d) {
        Scroller s = make_scroller(d, 1);
        // The same range as in the vertical test, so the same sum on the other axis: 150 + 200 -
        // 100 = 250.
        yat_xaml_scroll_to(s.viewer, 150, 200, 0);
        d.advance(50);
        EXPECT_DOUBLE_EQ(s.view.HorizontalOffset(), 250);
        EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), 0);
        yat_xaml_destroy(s.content);
        yat_xaml_destroy(s.viewer);
    });
}

// The offset goes along the viewer's one axis, clamped to what it can scroll.
TEST(ScrollViewer, AnOffsetGoesOnTheScrollAxis) {
    struct Case {
        int horizontal;
        double offset;
        double x, y;
    } cases[] = {{0, 300, 0, 300}, {1, 300, 300, 0}, {0, -40, 0, 0}, {0, 5000, 0, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("horizontal {} offset {}", c.horizontal, c.offset));
        with_driver([&](Driver& d) {
            Scroller s = make_scroller(d, c.horizontal);
            yat_xaml_scroll_configure(s.viewer, 1, 0, 0, 0, 0, 0, 1, 0, &report_scroll);
            yat_xaml_scroll_set_offset(s.viewer, c.offset, 0);
            d.frame();
            EXPECT_DOUBLE_EQ(s.view.HorizontalOffset(), c.x);
            EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), c.y);
            // Not a number needs a case of its own because every ordered comparison with it is
            // false, so a plain clamp to 0 and 900 would let it through.
            yat_xaml_scroll_set_offset(s.viewer, std::numeric_limits<double>::quiet_NaN(), 0);
            d.frame();
            EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), c.y) << "not a number moves nothing";
            yat_xaml_destroy(s.content);
            yat_xaml_destroy(s.viewer);
        });
    }
}

TEST(ScrollViewer, ReportsOffHideTheBarAndAttachNothing) {
    with_driver([](Driver& d) {
        Scroller s = make_scroller(d);
        // The third argument asks for hidden bars. Hidden differs from Disabled in that the axis
        // can still be scrolled, which the move to 149.6 below depends on.
        yat_xaml_scroll_configure(s.viewer, 1, 1, 0, 0, 0, 0, 0, 0, &report_scroll);
        EXPECT_EQ(s.view.VerticalScrollBarVisibility(), muxc::ScrollBarVisibility::Hidden);
        EXPECT_EQ(s.view.HorizontalScrollBarVisibility(), muxc::ScrollBarVisibility::Disabled);
        release_at(d, s, 149.6);  // no snapping handler
        EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), 149.6);
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
        yat_xaml_destroy(s.content);
        yat_xaml_destroy(s.viewer);
    });
}

TEST(ScrollViewer, ZoomOnlyWithZoomModeUpToTheMaximum) {
    with_driver([](Driver& d) {
        Scroller s = make_scroller(d);
        // Zoom has not been configured yet, so this request must leave the factor at 1.
        yat_xaml_scroll_set_zoom(s.viewer, 2, 0);
        d.advance(50);
        EXPECT_EQ(s.view.ZoomFactor(), 1);
        // 0.5 and 4 are the smallest and largest zoom. The request for 10 below is therefore cut
        // to 4.
        yat_xaml_scroll_configure(s.viewer, 1, 0, 0, 0, 0.5, 4, 1, 0, &report_scroll);
        EXPECT_EQ(s.view.ZoomMode(), muxc::ZoomMode::Enabled);
        take_reports();
        yat_xaml_scroll_set_zoom(s.viewer, 10, 0);
        d.advance(50);
        EXPECT_EQ(s.view.ZoomFactor(), 4);
        auto seen = take_reports();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), "2 4");
        yat_xaml_destroy(s.content);
        yat_xaml_destroy(s.viewer);
    });
}

using ::xaml::Windows::Foundation::Point;

// A finger drags the view to 30, then 60, and lets go; it may coast on to 90
// or, past the last page, to the end. Phases: 1 while the finger moves it, 2
// while it coasts or snaps, 0 at rest, each reported once.
TEST(ScrollViewer, TouchPansReportPhasesAcrossInertia) {
    // `coasting` lists the offsets passed after the finger lifts; empty means that the view stops
    // where it was released. `seen` is what has been reported before the clock moves on, and
    // `rest` is the offset after any snap has ended.
    struct Case {
        const char* name;
        std::int32_t snap_mode;
        std::vector<Point> coasting;
        std::vector<std::string> seen;
        double rest;
    } cases[] = {
        {"no inertia", 0, {}, {"1 1", "offsets 0,30", "offsets 0,60", "offsets 0,60", "1 0"}, 60},
        {"inertia", 0, {{0, 90}}, {"1 1", "offsets 0,30", "offsets 0,60", "1 2", "offsets 0,90", "offsets 0,90", "1 0"}, 90},
        // Snapping to intervals of 100 moves on from 90 to 100, animated, and rests only there.
        {"inertia then a snap", 2, {{0, 90}}, {"1 1", "offsets 0,30", "offsets 0,60", "1 2", "offsets 0,90", "offsets 0,90"}, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        with_driver([&](Driver& d) {
            Scroller s = make_scroller(d);
            // The interval of 100 is passed in every case but matters only with snap mode 2: in
            // mode 0 the coasting view stays at 90.
            yat_xaml_scroll_configure(s.viewer, 1, 0, k.snap_mode, 100, 0, 0, 1, 1, &report_scroll);
            const Point dragged[] = {{0, 30}, {0, 60}};
            yat::platform::xaml::testing::pan_viewer(s.view, dragged, k.coasting);
            EXPECT_EQ(take_reports(), k.seen);
            d.advance(400);
            EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), k.rest);
            auto settled = take_reports();
            if (k.snap_mode != 0) {
                ASSERT_FALSE(settled.empty());
                EXPECT_EQ(settled.back(), "1 0");
                // The end of the coasting must not count as rest when a snap follows. The phase
                // goes to 0 once, after the snap, not once for each movement.
                EXPECT_EQ(std::ranges::count(settled, std::string("1 0")), 1);
            } else {
                EXPECT_EQ(settled, std::vector<std::string>{});
            }
            yat_xaml_destroy(s.content);
            yat_xaml_destroy(s.viewer);
        });
    }
}

// The viewer refuses a new view while it cannot take one: a zoom refused in
// the middle of another change waits for it to settle and is applied then; a
// zoom refused at rest is dropped, as is one whose nudge is refused too.
TEST(ScrollViewer, AZoomRefusedDuringAnotherChangeWaitsForItToSettle) {
    // `refusals` is how many view changes in a row the viewer turns down. One uses up the zoom to
    // 3 alone; two also use up the nudge, so the zoom already running to 2 is the one that stands.
    // At rest nothing is kept for later and the factor stays 1.
    struct Case {
        const char* name;
        bool change_running;
        int refusals;
        double zoom;
    } cases[] = {{"refused while another runs", true, 1, 3}, {"refused at rest", false, 1, 1},
                 {"the nudge refused too", true, 2, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        with_driver([&](Driver& d) {
            Scroller s = make_scroller(d);
            yat_xaml_scroll_configure(s.viewer, 1, 0, 0, 0, 0.5, 4, 0, 0, &report_scroll);
            if (k.change_running) {
                yat_xaml_scroll_set_zoom(s.viewer, 2, 1);
                d.advance(50);  // animated: a quarter of the way
            }
            // Drops what the first zoom has reported so far, leaving only reports from after the
            // refusal.
            take_reports();
            yat::platform::xaml::testing::refuse_view_changes(s.view, k.refusals);
            yat_xaml_scroll_set_zoom(s.viewer, 3, 1);
            // Long enough for the rest of the first animation and then for the whole of the
            // delayed one.
            d.advance(1000);
            EXPECT_FLOAT_EQ(static_cast<float>(s.view.ZoomFactor()), static_cast<float>(k.zoom));
            auto seen = take_reports();
            // A zoom dropped at rest leaves the factor at 1, so no final report is demanded. Zoom
            // reports arrive in the other cases even though configure was given 0 for both offset
            // and phase reports.
            if (k.zoom != 1) {
                ASSERT_FALSE(seen.empty());
                EXPECT_EQ(seen.back(), fmt::format("2 {:g}", k.zoom));
            }
            yat_xaml_destroy(s.content);
            yat_xaml_destroy(s.viewer);
        });
    }
}

}  // namespace
}  // namespace input_tests
