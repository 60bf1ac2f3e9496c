// Scroll containers on the stand-in's scroll viewer: snapping, phases, the
// range brought into view, hidden bars and zoom.
#include "input_support.hpp"
#include "yat/platform/xaml/lists.hpp"

namespace input_tests {
namespace {

void report_scroll(uint64_t, int32_t report, double a, double b) {
    reports.push_back(report == 0 ? fmt::format("offsets {:g},{:g}", a, b) : fmt::format("{} {:g}", report, a));
}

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
    yat_xaml_scroll_set_content_size(s.content, horizontal ? 1000 : 100, horizontal ? 100 : 1000);
    show(d, s.viewer);
    return s;
}

void release_at(Driver& d, const Scroller& s, double offset) {
    s.view.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(offset), nullptr, true);
    d.advance(400);
}

TEST(ScrollViewer, MadeForOneAxis) {
    with_driver([](Driver& d) {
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
        yat_xaml_scroll_configure(s.viewer, 1, 0, 1, 0, 0, 0, 0, 1, &report_scroll);
        release_at(d, s, 350);  // a fling of several pages
        EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), 100);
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
        yat_xaml_scroll_to(s.viewer, 20, 50, 0);  // visible already
        d.advance(50);
        EXPECT_EQ(changes, 0);
        yat_xaml_scroll_to(s.viewer, 150, 200, 0);  // below and taller: the bottoms align
        d.advance(50);
        EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), 250);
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
        yat_xaml_scroll_to(s.viewer, 150, 200, 0);
        d.advance(50);
        EXPECT_DOUBLE_EQ(s.view.HorizontalOffset(), 250);
        EXPECT_DOUBLE_EQ(s.view.VerticalOffset(), 0);
        yat_xaml_destroy(s.content);
        yat_xaml_destroy(s.viewer);
    });
}

TEST(ScrollViewer, ReportsOffHideTheBarAndAttachNothing) {
    with_driver([](Driver& d) {
        Scroller s = make_scroller(d);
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
        yat_xaml_scroll_set_zoom(s.viewer, 2, 0);
        d.advance(50);
        EXPECT_EQ(s.view.ZoomFactor(), 1);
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

}  // namespace
}  // namespace input_tests
