// The canvas element on screen, its failures, and the cached pictures' PNG export.
#include <cstdlib>

#include "capture_support.hpp"
#include "common/element_services.hpp"
#include "drawing_support.hpp"
#include "surfaces_support.hpp"
#include "yat/platform/gfx/win2d.hpp"
#include "yat/platform/xaml/canvas_control.hpp"

namespace {

using namespace drawing_tests;
using namespace surfaces_tests;
namespace w2d = yat::platform::gfx::win2d;
namespace canvas_ui = ::xaml::Microsoft::Graphics::Canvas::UI::Xaml;

// Hands a whole list over in one call. The count is the number of doubles, not of records, and the
// joined strings are kept in a local so that the pointer stays valid during the call.
void update(void* canvas, const List& list) {
    std::string strings = list.joined();
    yat_xaml_canvas_update(canvas, list.values.data(), static_cast<std::int32_t>(list.values.size()), strings.c_str());
}

// A canvas shown at (10, 10), 60 x 40, in a fresh window.
struct Shown {
    // Member order matters: the driver comes first, so the window exists before the canvas is made
    // and outlives it, and `element` is looked up from the handle initialised just above it.
    driver::Driver d{100, 80};
    void* canvas = yat_xaml_canvas_new(7, nullptr, nullptr, nullptr);
    mux::FrameworkElement element = surfaces_tests::element<mux::FrameworkElement>(canvas);
    Shown() {
        element.Width(60);
        element.Height(40);
        muxc::Canvas::SetLeft(element, 10);
        muxc::Canvas::SetTop(element, 10);
        d.root().Children().Append(element);
    }
    // The element leaves the tree before its handle is destroyed. The driver is still alive here,
    // since members go only after this body.
    ~Shown() {
        d.root().Children().Clear();
        yat_xaml_destroy(canvas);
    }
    // Coordinates are the window's, so canvas point (5, 5) is read at (15, 15). Each call takes a
    // new capture.
    std::uint32_t at(int x, int y) { return xaml_tests::capture(d).at(x, y); }
};

using xaml_tests::kBackdrop;
using xaml_tests::run;

TEST(DrawingCanvas, ACanvasPaintsItsListAndRepaintsEachUpdate) {
    run([] {
        Shown s;
        EXPECT_EQ(s.at(30, 30), kBackdrop) << "nothing before the first list";
        // The blue square covers 50 to 80 by 30 to 60 in the canvas, which is only 60 x 40, so
        // just the corner from (60, 40) to (70, 50) of the window shows. (75, 45) lies in the
        // square but outside the canvas.
        update(s.canvas, List().rec(0, 0, 0, 20, 20, 0, 0, 0, red).rec(0, 50, 30, 30, 30, 0, 0, 0, blue));
        EXPECT_EQ(s.at(15, 15), 0xFFFF0000u);
        EXPECT_EQ(s.at(65, 45), 0xFF0000FFu);
        EXPECT_EQ(s.at(75, 45), kBackdrop) << "clipped to the canvas";
        EXPECT_EQ(s.at(40, 40), kBackdrop) << "the surface behind shows through";
        // A new list replaces the old one instead of adding to it: the blue corner, absent from
        // this list, must be gone.
        update(s.canvas, List().rec(0, 0, 0, 20, 20, 0, 0, 0, green));
        EXPECT_EQ(s.at(15, 15), 0xFF00FF00u);
        EXPECT_EQ(s.at(65, 45), kBackdrop);
        // No commands and one empty string: nothing shows.
        yat_xaml_canvas_update(s.canvas, nullptr, 0, nullptr);
        EXPECT_EQ(s.at(15, 15), kBackdrop);
        // Blend mode 1 paints offscreen, in a scratch surface kept between paints.
        update(s.canvas, List().rec(0, 0, 0, 60, 40, 0, 0, 0, 0xFFFFFF00).rec(25, 1).rec(0, 0, 0, 20, 20, 0, 0, 0,
                                                                                       0xFF00FFFF));
        // Multiplying channel by channel, yellow FFFF00 and cyan 00FFFF leave 00FF00.
        EXPECT_EQ(s.at(15, 15), 0xFF00FF00u) << "multiplied";
        // Counted after the capture above has shown the blended paint, so the scratch surface
        // already exists and the next paint should add nothing to the count.
        std::uint64_t made = w2d::faults::render_targets_made();
        canvas_ui::CanvasControl control =
            s.element.as<muxc::ContentControl>().Content().as<muxc::Grid>().Children().GetAt(0).as<canvas_ui::CanvasControl>();
        // Asks for another paint of the same list, without an update that could change what is
        // drawn.
        control.Invalidate();
        EXPECT_EQ(s.at(15, 15), 0xFF00FF00u);
        EXPECT_EQ(w2d::faults::render_targets_made(), made) << "the scratch surface was reused";
        EXPECT_FALSE(control.IsHitTestVisible()) << "pointer input goes to the content control";
        // Its empty areas take input once pointer input is asked of it, as the backend's gestures do.
        yat::xaml::make_hit_testable(s.canvas);
        s.d.click(s.element);
        EXPECT_EQ(s.element.as<muxc::Control>().FocusState(), mux::FocusState::Pointer) << "a press focuses the canvas";
    });
}

TEST(DrawingCanvas, UpdatesOfUnknownCanvasesAndFailuresReport) {
    run([] {
        double values[9] = {0, 0, 0, 10, 10, 0, 0, 0, red};
        // The address of a local was never handed out as a handle. Such a pointer and null are
        // both ignored without a message.
        int stray = 0;
        ::testing::internal::CaptureStderr();
        yat_xaml_canvas_update(&stray, values, 9, "");
        yat_xaml_canvas_update(nullptr, values, 9, "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

        Shown s;
        update(s.canvas, List().rec(0, 0, 0, 20, 20, 0, 0, 0, red));
        EXPECT_EQ(s.at(15, 15), 0xFFFF0000u);
        // Armed only after the red square has been seen on screen, so the failure belongs to the
        // second update. The message after the prefix is left open; only its start and the closing
        // newline are checked.
        driver::fail_next("CanvasControl.Invalidate");
        ::testing::internal::CaptureStderr();
        update(s.canvas, List().rec(0, 0, 0, 20, 20, 0, 0, 0, blue));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("yat-toolkit-winui: canvas update failed: ", 0), 0u) << err;
        EXPECT_EQ(err.back(), '\n');

        void* released = yat_xaml_canvas_new(1, nullptr, nullptr, nullptr);
        yat_xaml_destroy(released);
        ::testing::internal::CaptureStderr();
        // A destroyed handle is treated like an unknown one, so a late update does nothing and
        // logs nothing.
        yat_xaml_canvas_update(released, values, 9, "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

        w2d::faults::fail_library_load();
        EXPECT_EQ(yat_xaml_canvas_new(1, nullptr, nullptr, nullptr), nullptr) << "no drawing library: no canvas";
    });
}

// The answers tell the outcomes apart: 0 for a stored picture, 2 for a target of the wrong size
// and 1 for a render that failed.
TEST(DrawingCanvas, OffscreenRendersStoreWholePicturesOnly) {
    constexpr std::uint64_t key = 0xB17;
    double values[9] = {0, 0, 0, 10, 10, 0, 0, 0, red};
    ASSERT_EQ(yat_xaml_canvas_bitmap(key, values, 9, "", 10, 10, 1), 0);
    // Kept to compare with the cache after the failed renders, which must leave the earlier
    // picture in place.
    auto first = yat::xaml::bitmap_cache().at(key);

    // The next target comes out 9 x 10 although 10 x 10 is asked for, which leads to the answer 2.
    w2d::faults::resize_next_render_target(9, 10);
    EXPECT_EQ(yat_xaml_canvas_bitmap(key, values, 9, "", 10, 10, 1), 2);
    EXPECT_EQ(yat::xaml::bitmap_cache().at(key), first) << "a picture of another size is not stored";

    w2d::faults::fail_next_render_target(w2d::E_OUTOFMEMORY);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(yat_xaml_canvas_bitmap(key, values, 9, "", 10, 10, 1), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "yat-toolkit-winui: bitmap render failed: The render target could not be created.\n");
    EXPECT_EQ(yat::xaml::bitmap_cache().at(key), first);
    EXPECT_EQ(yat_xaml_canvas_bitmap(key, values, 9, "", 40000, 10, 1), 1) << "beyond the device's limit";
    // The cache outlives a test, so each test here uses keys of its own and releases them at the
    // end.
    yat_xaml_image_release(key);
}

TEST(DrawingCanvas, ASecondRenderToAKeyShowsOnTheNextPaint) {
    run([] {
        constexpr std::uint64_t key = 0xB18;
        double red_square[9] = {0, 0, 0, 4, 4, 0, 0, 0, red};
        double blue_square[9] = {0, 0, 0, 4, 4, 0, 0, 0, blue};
        ASSERT_EQ(yat_xaml_canvas_bitmap(key, red_square, 9, nullptr, 4, 4, 1), 0);
        Shown s;
        update(s.canvas, List().rec(22, 0, 0, 20, 20, key, 1));
        EXPECT_EQ(s.at(15, 15), 0xFFFF0000u);
        ASSERT_EQ(yat_xaml_canvas_bitmap(key, blue_square, 9, nullptr, 4, 4, 1), 0);
        // The list is the same as before, so only the picture stored under the key can turn the
        // pixel blue.
        update(s.canvas, List().rec(22, 0, 0, 20, 20, key, 1));
        EXPECT_EQ(s.at(15, 15), 0xFF0000FFu) << "the decoded picture of the old render was dropped";
        // A lost device decodes again on the next paint.
        w2d::faults::lose_shared_device();
        // The key was not rendered again, so blue has to come from the stored picture, decoded
        // anew for the new device.
        update(s.canvas, List().rec(22, 0, 0, 20, 20, key, 1));
        EXPECT_EQ(s.at(15, 15), 0xFF0000FFu);
        yat_xaml_image_release(key);
    });
}

TEST(DrawingCanvas, CachedPicturesExportAsPngScaledIntoTheirBox) {
    constexpr std::uint64_t key = 0xE4;
    double values[9] = {0, 0, 0, 400, 200, 0, 0, 0, 0xFF336699};
    ASSERT_EQ(yat_xaml_canvas_bitmap(key, values, 9, "", 400, 200, 1), 0);
    struct Case {
        std::int32_t box_w, box_h;
        int w, h;
    };
    // The picture keeps its shape and is never enlarged. For 400 x 200 in a 100 x 100 box the
    // smaller ratio, 100 / 400, gives 100 x 50. A box side of zero or less turns scaling off, even
    // when the other side is 100, and a 1000 x 1000 box leaves the size as it is.
    for (Case c : {Case{100, 100, 100, 50}, Case{0, 0, 400, 200}, Case{100, 0, 400, 200}, Case{1000, 1000, 400, 200},
                   Case{-5, 100, 400, 200}}) {
        std::int32_t length = -1;
        std::uint8_t* png = yat_xaml_encode_image(key, c.box_w, c.box_h, &length);
        ASSERT_NE(png, nullptr);
        auto decoded = gfx::decode_image({png, static_cast<std::size_t>(length)});
        // The PNG bytes belong to the caller. They are freed before the pixels are read, so the
        // decoded image can't depend on them.
        std::free(png);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width(), c.w) << c.box_w << "x" << c.box_h;
        EXPECT_EQ(decoded->height(), c.h) << c.box_w << "x" << c.box_h;
        EXPECT_EQ(decoded->color_at(c.w / 2, c.h / 2).argb(), 0xFF336699u);
    }
    std::int32_t length = -1;
    EXPECT_EQ(yat_xaml_encode_image(key + 1, 0, 0, &length), nullptr);
    // The length starts at -1, so finding 0 shows that the failed export wrote it.
    EXPECT_EQ(length, 0);
    const std::uint8_t junk[] = {1, 2, 3};
    // Storing does not decode: three meaningless bytes are accepted with 1, and the trouble
    // appears only when the export tries to read them.
    ASSERT_EQ(yat_xaml_image_cache_put(key + 1, junk, 3), 1);
    length = -1;
    EXPECT_EQ(yat_xaml_encode_image(key + 1, 0, 0, &length), nullptr) << "undecodable bytes";
    EXPECT_EQ(length, 0);
    // Empty input is refused with 0, whether the length is zero or the pointer is null.
    EXPECT_EQ(yat_xaml_image_cache_put(key + 1, junk, 0), 0);
    EXPECT_EQ(yat_xaml_image_cache_put(key + 1, nullptr, 3), 0);
    yat_xaml_image_release(key);
    yat_xaml_image_release(key + 1);
}

}  // namespace
