/*
 * Lays out pictures inside a Canvas of a given size and reads back the picture's position and size
 * and the view's clip. The first test runs a table of modes over a vector icon, the second covers
 * content without proportions and sizes that are refused, and the third changes the view's own
 * size and lets the attached hook do the work on the next frame. Elements are created inside
 * run(), so the helpers below are called from there as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "images/image_view_layout.hpp"
#include "surfaces_support.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace surfaces_tests {
namespace {

struct Placed {
    double left, top, width, height;
};

// Reads the properties the layout assigned, not measured sizes, so values can be compared without
// waiting for a frame.
Placed placed(const mux::FrameworkElement& child) {
    return {muxc::Canvas::GetLeft(child), muxc::Canvas::GetTop(child), child.Width(), child.Height()};
}

// A view around a vector icon whose own canvas is 24 x 12.
muxc::Canvas vector_view() {
    // The 2:1 size makes keeping the proportions and stretching give different rectangles in a
    // square box.
    muxc::Canvas icon;
    icon.Width(24);
    icon.Height(12);
    muxc::Viewbox box;
    box.Child(icon);
    muxc::Canvas view;
    view.Children().Append(box);
    return view;
}

TEST(ImageViewLayout, FitsVectorContentByModeAndCentresIt) {
    struct Case {
        int mode;
        Placed expected;
    };
    // In a 48 x 48 box the scales are 48 / 24 = 2 and 48 / 12 = 4. The smaller gives 48 x 24 with
    // top (48 - 24) / 2 = 12, the larger 96 x 48 with left (48 - 96) / 2 = -24.
    const Case cases[] = {
        {0, {0, 12, 48, 24}},    // inside the box, the icon's proportions kept
        {1, {-24, 0, 96, 48}},   // fills the box; the clip cuts the overhang
        {2, {0, 0, 48, 48}},     // stretched to the box
        {7, {0, 12, 48, 24}},    // any other mode fits inside
    };
    run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            muxc::Canvas view = vector_view();
            yat::xaml::image_view_layout(view, c.mode, 48, 48);
            auto box = view.Children().GetAt(0).try_as<muxc::Viewbox>();
            const Placed got = placed(box);
            EXPECT_EQ(got.left, c.expected.left);
            EXPECT_EQ(got.top, c.expected.top);
            EXPECT_EQ(got.width, c.expected.width);
            EXPECT_EQ(got.height, c.expected.height);
            // The Viewbox must fill the size it was given; with a uniform stretch, mode 2 would
            // leave the icon undistorted.
            EXPECT_EQ(box.Stretch(), media::Stretch::Fill);
            // The next line reads through the clip, so a missing one has to stop here.
            ASSERT_TRUE(view.Clip());
            EXPECT_EQ(view.Clip().Rect().Width, 48);
        }
    });
}

TEST(ImageViewLayout, BitmapsAndUnsizedIconsTakeTheBoxAndBadSizesChangeNothing) {
    run([] {
        muxc::Canvas view;
        muxc::Image picture;
        view.Children().Append(picture);
        yat::xaml::image_view_layout(view, 1, 30, 20);
        const Placed got = placed(picture);
        EXPECT_EQ(got.left, 0);
        EXPECT_EQ(got.width, 30);
        EXPECT_EQ(got.height, 20);

        muxc::Canvas unsized;
        muxc::Viewbox box;
        box.Child(muxc::Canvas());
        unsized.Children().Append(box);
        yat::xaml::image_view_layout(unsized, 0, 30, 20);
        EXPECT_EQ(box.Width(), 30) << "an icon without a size gives no proportions to keep";

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // A negative, NaN or infinite side makes the call return without even setting the clip.
        for (auto [w, h] : {std::pair{-1.0, 20.0}, {30.0, nan}, {inf, 20.0}}) {
            muxc::Canvas untouched;
            yat::xaml::image_view_layout(untouched, 0, w, h);
            EXPECT_FALSE(untouched.Clip());
        }
        yat::xaml::image_view_layout(muxc::Canvas(), 0, 10, 10);  // no picture: only the clip
    });
}

TEST(ImageViewLayout, TheResizeHookLaysTheViewOutAtEachNewSize) {
    run([] {
        driver::Driver d(200, 100);
        muxc::Canvas view = vector_view();
        // Attached while the view has no size yet, so the first layout also comes from the hook.
        yat::xaml::attach_image_view_resize_hook(view, 0);
        view.Width(48);
        view.Height(48);
        d.root().Children().Append(view);
        d.frame();
        auto box = view.Children().GetAt(0).try_as<mux::FrameworkElement>();
        EXPECT_EQ(box.Width(), 48);
        EXPECT_EQ(muxc::Canvas::GetTop(box), 12);
        view.Width(96);
        d.frame();
        EXPECT_EQ(box.Width(), 96) << "min(96 / 24, 48 / 12) = 4";
        EXPECT_EQ(muxc::Canvas::GetLeft(box), 0);
        EXPECT_EQ(view.Clip().Rect().Width, 96);
        d.root().Children().Clear();
    });
}

}  // namespace
}  // namespace surfaces_tests
