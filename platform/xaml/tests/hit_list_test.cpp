/*
 * Queries one point over overlapping squares on a canvas and checks which elements come back and
 * in what order, with and without those that hit testing skips, then from a single square as the
 * search root.
 */
#include "yat/platform/xaml/hit_list.hpp"

#include "xaml_fixture.hpp"

namespace xaml_tests {
namespace {

TEST(XamlHitList, EveryElementUnderThePointTopmostFirst) {
    run([] {
        driver::Driver d(400, 300);
        auto place = [&](double x, double y) {
            shapes::Rectangle r;
            r.Width(100);
            r.Height(100);
            muxc::Canvas::SetLeft(r, x);
            muxc::Canvas::SetTop(r, y);
            d.root().Children().Append(r);
            return r;
        };
        shapes::Rectangle below = place(0, 0);
        shapes::Rectangle invisible_to_hits = place(20, 20);
        invisible_to_hits.IsHitTestVisible(false);
        shapes::Rectangle collapsed = place(20, 20);
        collapsed.Visibility(mux::Visibility::Collapsed);
        shapes::Rectangle raised = place(40, 40);
        // ZIndex outranks append order, so the square appended first is expected at the front of
        // the list.
        muxc::Canvas::SetZIndex(below, 5);
        d.frame();
        using media::FindAllElementsInHostCoordinates;
        auto all = FindAllElementsInHostCoordinates({50, 50}, d.root(), true);
        // The collapsed square covers the point too, yet even with the flag set it is not among
        // the four.
        ASSERT_EQ(all.size(), 4u);
        EXPECT_EQ(all[0], below) << "the higher ZIndex first";
        EXPECT_EQ(all[1], raised);
        EXPECT_EQ(all[2], invisible_to_hits);
        EXPECT_EQ(all[3], d.root());
        auto hittable = FindAllElementsInHostCoordinates({50, 50}, d.root(), false);
        EXPECT_EQ(hittable.size(), 3u);
        // The square spans 40 to 140 both ways, so (50, 50) falls inside it and (300, 250)
        // outside.
        EXPECT_TRUE(FindAllElementsInHostCoordinates({50, 50}, raised, true).size() == 1);
        EXPECT_TRUE(FindAllElementsInHostCoordinates({300, 250}, raised, true).empty());
    });
}

}  // namespace
}  // namespace xaml_tests
