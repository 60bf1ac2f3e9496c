// The island's picture: what the window capture and the driver's PNG show of a
// tree, checked pixel by pixel one pixel inside each painted edge.
#include <algorithm>

#include "capture_support.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/xaml/imaging.hpp"

namespace xaml_tests {
namespace {

namespace win32 = yat::platform::win32;
namespace gfx = yat::platform::gfx;


TEST(XamlRender, ARectangleShowsInItsFillBelowTheTitleStrip) {
    run([] {
        driver::Driver d(200, 100);
        d.root().Children().Append(rectangle(0xFFFF3366, 10, 10, 50, 20));
        Client c = capture(d);
        ASSERT_EQ(c.shot.width, 200);
        // The shot covers the title strip as well as the client area: 31 rows of strip and 100 of
        // client make the 131 checked next.
        ASSERT_EQ(c.shot.client_top, 31);
        ASSERT_EQ(c.shot.height, 131);
        // Indexes the raw shot, where the client's row 20 is row 31 + 20 = 51; column 35 is the
        // middle of the rectangle. The checks below use c.at(), which takes client coordinates.
        EXPECT_EQ(c.shot.pixels[static_cast<std::size_t>(31 + 20) * 200 + 35], 0xFFFF3366u);
        // The rectangle covers columns 10 to 59 and rows 10 to 29, so 11 and 58, and 11 and 28,
        // lie one pixel inside its edges.
        for (auto [x, y] : {std::pair{11, 11}, {58, 11}, {11, 28}, {58, 28}}) EXPECT_EQ(c.at(x, y), 0xFFFF3366u);
        for (auto [x, y] : {std::pair{9, 20}, {61, 20}, {35, 9}, {35, 31}}) EXPECT_EQ(c.at(x, y), kBackdrop);
    });
}

// A window at 192 DPI: the island lays out in device-independent pixels, two
// device pixels each, paints its shapes at the device's resolution (a line one
// unit wide at a half unit is two whole pixels, not four half-covered ones),
// takes pointer points in pixels to its own, and follows a change of DPI.
TEST(XamlRender, AtTwiceTheDpiTheIslandLaysOutInItsOwnUnitsAndPaintsEachAtTwoPixels) {
    run([] {
        // Declared before the driver, so that the DPI is set when the window is made and this
        // object outlives the driver.
        AtSystemDpi at_192(192);
        driver::Driver d(400, 200);
        d.root().Children().Append(rectangle(0xFFFF3366, 10, 10, 50, 20));
        // At two pixels to the unit the left edge falls on 70.5 x 2 = 141 and the width is 2,
        // which fills columns 141 and 142 exactly. Rounding 70.5 to a whole unit first would move
        // the line.
        d.root().Children().Append(rectangle(0xFF000000, 70.5, 10, 1, 20));
        muxc::Button button;
        button.Width(30);
        button.Height(20);
        muxc::Canvas::SetLeft(button, 60);
        muxc::Canvas::SetTop(button, 40);
        int clicks = 0;
        button.Click([&](auto&&, auto&&) { ++clicks; });
        d.root().Children().Append(button);
        mux::XamlRoot root = button.XamlRoot();
        int changed = 0;
        root.Changed([&](auto&&, auto&&) { ++changed; });
        Client c = capture(d);
        EXPECT_EQ(root.RasterizationScale(), 2.0);
        EXPECT_EQ(d.root().ActualWidth(), 200.0);
        EXPECT_EQ(d.root().ActualHeight(), 100.0);
        // In pixels the rectangle runs from 20 to 120 across and 20 to 60 down, twice its size in
        // units.
        for (auto [x, y] : {std::pair{21, 21}, {118, 21}, {21, 58}, {118, 58}}) EXPECT_EQ(c.at(x, y), 0xFFFF3366u);
        for (auto [x, y] : {std::pair{19, 40}, {121, 40}, {70, 19}, {70, 61}}) EXPECT_EQ(c.at(x, y), kBackdrop);
        EXPECT_EQ(c.at(141, 40), 0xFF000000u);
        EXPECT_EQ(c.at(142, 40), 0xFF000000u);
        EXPECT_EQ(c.at(140, 40), kBackdrop);
        EXPECT_EQ(c.at(143, 40), kBackdrop);

        // The button is at (60, 40) to (90, 60) of the island: pixels (120, 80) to (180, 120).
        auto click_pixel = [&](LONG x, LONG y) {
            POINT at{x, y};
            ClientToScreen(d.island_window(), &at);
            win32::inject(win32::PointerMove{at});
            win32::inject(win32::PointerPress{at, true});
            win32::inject(win32::PointerPress{at, false});
            d.frame();
        };
        // Pixel (75, 50) is (37.5, 25) in units, left of and above the button. Taken wrongly as
        // units it would hit, so this catches a missing conversion. Pixel (150, 100) is (75, 50)
        // in units, the button's middle.
        click_pixel(75, 50);
        EXPECT_EQ(clicks, 0) << "the button's place in the island's units is not where it is drawn";
        click_pixel(150, 100);
        EXPECT_EQ(clicks, 1);

        // Back at 96 DPI: one pixel to the unit, and XamlRoot.Changed says so.
        const int changed_before = changed;
        win32::inject(win32::DpiChange{d.window(), 96});
        // A capture is a picture of one moment; it has to be taken again for the pixel checks to
        // see the new scale.
        c = capture(d);
        EXPECT_EQ(root.RasterizationScale(), 1.0);
        EXPECT_GT(changed, changed_before);
        EXPECT_EQ(d.root().ActualWidth(), 400.0);
        for (auto [x, y] : {std::pair{11, 11}, {58, 28}}) EXPECT_EQ(c.at(x, y), 0xFFFF3366u);
        for (auto [x, y] : {std::pair{9, 20}, {61, 20}}) EXPECT_EQ(c.at(x, y), kBackdrop);
        // The same pixel that missed at 192 DPI now hits, as one pixel is one unit.
        click_pixel(75, 50);
        EXPECT_EQ(clicks, 2);
    });
}

TEST(XamlRender, BordersPaintRimBackgroundAndCornersAndClipTheirChild) {
    run([] {
        driver::Driver d(200, 100);
        muxc::Border b;
        b.Width(100);
        b.Height(60);
        b.Background(paint(0xFF00FF00));
        b.BorderBrush(paint(0xFF0000FF));
        b.BorderThickness({4, 4, 4, 4});
        b.CornerRadius({20, 20, 20, 20});
        // A child that would fill the whole box: the rounded rim clips its corners.
        shapes::Rectangle inner;
        inner.Fill(paint(0xFFFF0000));
        // 92 is the 100 of the border less a rim of 4 on each side. The child therefore reaches
        // both inner edges and would cover the rounded corners if it were not clipped.
        inner.Width(92);
        inner.Height(20);
        inner.VerticalAlignment(mux::VerticalAlignment::Top);
        b.Child(inner);
        muxc::Canvas::SetLeft(b, 10);
        muxc::Canvas::SetTop(b, 10);
        d.root().Children().Append(b);
        Client c = capture(d);
        // The corner's centre is at (30, 30). The middle of this pixel is 18.5 away on both axes,
        // about 26 in all, which is beyond the radius of 20.
        EXPECT_EQ(c.at(11, 11), kBackdrop) << "outside the rounded corner";
        EXPECT_EQ(c.at(60, 11), 0xFF0000FFu) << "the rim";
        EXPECT_EQ(c.at(60, 20), 0xFFFF0000u) << "the child";
        // 17.7 px from the corners' centre: inside the rim (20), outside its inner edge (16).
        EXPECT_EQ(c.at(17, 17), 0xFF0000FFu) << "the child clipped at the corner, the rim shows";
        // The child fills rows 14 to 33 and the lower rim starts at 66, so row 50 has only the
        // background.
        EXPECT_EQ(c.at(60, 50), 0xFF00FF00u) << "the background below the child";
    });
}

TEST(XamlRender, OpacityBlendsAndCollapsedElementsAreNotPainted) {
    run([] {
        driver::Driver d(200, 100);
        auto half = rectangle(0xFF000000, 10, 10, 40, 40);
        half.Opacity(0.5);
        auto gone = rectangle(0xFF000000, 100, 10, 40, 40);
        gone.Visibility(mux::Visibility::Collapsed);
        d.root().Children().Append(half);
        d.root().Children().Append(gone);
        Client c = capture(d);
        // Black at one half over #F3F3F3: 0xF3 / 2 rounded either way.
        std::uint32_t blended = c.at(30, 30) & 0xFF;
        // 243 / 2 is 121.5, so 121 and 122 are both accepted. One channel is enough to compare, as
        // black and the backdrop are both grey.
        EXPECT_TRUE(blended == 0x79 || blended == 0x7A) << std::hex << c.at(30, 30);
        EXPECT_EQ(c.at(120, 30), kBackdrop);
    });
}

TEST(XamlRender, TextShowsInItsForegroundAndPopupsOverTheContent) {
    run([] {
        driver::Driver d(200, 100);
        muxc::TextBlock t;
        t.Text(u"HHHH");
        t.FontSize(40);
        t.Foreground(paint(0xFFFF0000));
        d.root().Children().Append(t);
        prim::Popup popup;
        popup.Child(rectangle(0xFF0000FF, 0, 0, 30, 30));
        popup.HorizontalOffset(150);
        popup.VerticalOffset(50);
        d.root().Children().Append(popup);
        popup.IsOpen(true);
        Client c = capture(d);
        // Counts only pixels of the pure text colour; blended ones at the edges of the strokes are
        // left out. The area stops at column 150 and row 50, where the popup begins.
        int red = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 150; ++x) red += c.at(x, y) == 0xFFFF0000u;
        EXPECT_GT(red, 100) << "the strokes of the letters";
        // The middle of the popup's 30 x 30 child, placed at (150, 50) by the offsets. Closing the
        // popup must bring the backdrop back at this same point.
        EXPECT_EQ(c.at(165, 65), 0xFF0000FFu);
        popup.IsOpen(false);
        c = capture(d);
        EXPECT_EQ(c.at(165, 65), kBackdrop);
    });
}

TEST(XamlRender, APasswordBoxPaintsItsMaskNeverTheSecret) {
    run([] {
        driver::Driver d(300, 100);
        muxc::PasswordBox secret;
        secret.Password(u"hunter2");
        muxc::TextBox mask;
        // Seven mask characters for the seven of the password. A text box showing them is the
        // reference picture, set 50 rows lower so that the 32 rows compared do not overlap.
        mask.Text(u"\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");
        muxc::Canvas::SetTop(mask, 50);
        d.root().Children().Append(secret);
        d.root().Children().Append(mask);
        Client c = capture(d);
        // The loop below takes its width from the password box, so a difference in size has to
        // stop the test first.
        ASSERT_EQ(secret.ActualWidth(), mask.ActualWidth());
        // Pixel for pixel the picture of seven mask characters.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < static_cast<int>(secret.ActualWidth()); ++x)
                ASSERT_EQ(c.at(x, y), c.at(x, y + 50)) << x << "," << y;
        // Two blank boxes would also match pixel for pixel. Finding dark pixels on a row through
        // the text shows that something was drawn.
        int dark = 0;
        for (int x = 0; x < 100; ++x) dark += (c.at(x, 16) & 0xFF) < 0x80;
        EXPECT_GT(dark, 0) << "the mask is painted";
    });
}

TEST(XamlRender, TheDriversPngIsTheClientAsCaptured) {
    run([] {
        driver::Driver d(200, 100);
        d.root().Children().Append(rectangle(0xFFFF3366, 10, 10, 50, 20));
        Client c = capture(d);
        auto png = d.render_png();
        auto image = gfx::decode_image(png);
        // Must stop the test on failure, as the lines below dereference the optional.
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width(), 200);
        ASSERT_EQ(image->height(), 100);
        // Samples every third row and column, and stops at the first difference instead of
        // reporting thousands. The PNG has no title strip, so its coordinates are the client's
        // own.
        for (int y = 0; y < 100; y += 3)
            for (int x = 0; x < 200; x += 3) ASSERT_EQ(image->pixel(x, y), c.at(x, y)) << x << "," << y;
    });
}

TEST(XamlRender, ARenderTargetBitmapHoldsTheElementsSubtreeAlone) {
    run([] {
        driver::Driver d(200, 100);
        namespace imaging = media::Imaging;
        muxc::Border b;
        b.Width(40);
        b.Height(30);
        b.Background(paint(0xFFFF3366));
        b.Child(rectangle(0xFF0000FF, 0, 0, 10, 10));
        // With a fixed size and the default alignment the child would sit in the middle of the
        // border. Left and Top put it in the corner, where (5, 5) is read later.
        b.Child().as<mux::FrameworkElement>().HorizontalAlignment(mux::HorizontalAlignment::Left);
        b.Child().as<mux::FrameworkElement>().VerticalAlignment(mux::VerticalAlignment::Top);
        muxc::Canvas::SetLeft(b, 20);
        muxc::Canvas::SetTop(b, 10);
        auto sibling = rectangle(0xFF00FF00, 40, 20, 50, 50);  // over the border's lower right, not its subtree
        d.root().Children().Append(b);
        d.root().Children().Append(sibling);

        imaging::RenderTargetBitmap bitmap;
        // Nothing has been rendered into the bitmap yet, so there are no pixels to give and the
        // operation ends in Error. An element outside the tree fails the same way below.
        auto early = bitmap.GetPixelsAsync();
        EXPECT_EQ(early.Status(), ::xaml::Windows::Foundation::AsyncStatus::Error);
        muxc::Border detached;
        EXPECT_EQ(bitmap.RenderAsync(detached).Status(), ::xaml::Windows::Foundation::AsyncStatus::Error);

        // Lays out the tree, which gives the border its 40 x 30 size before it is rendered.
        d.frame();
        auto rendered = bitmap.RenderAsync(b);
        bool completed = false;
        // The handler is attached after RenderAsync has returned, and the flag is checked with no
        // frame in between. An operation that has already finished must therefore call a late
        // handler at once.
        rendered.Completed([&](auto&&, auto status) {
            completed = status == ::xaml::Windows::Foundation::AsyncStatus::Completed;
        });
        EXPECT_TRUE(completed);
        ASSERT_EQ(bitmap.PixelWidth(), 40);
        ASSERT_EQ(bitmap.PixelHeight(), 30);
        std::vector<std::uint8_t> pixels = bitmap.GetPixelsAsync().GetResults();
        ASSERT_EQ(pixels.size(), 40u * 30 * 4);
        // Reads one pixel from rows of 40 with no padding, 4 bytes each in the order blue, green,
        // red, alpha. Pixel (5, 5) starts at (5 x 40 + 5) x 4 = 820.
        auto bgra = [&](int x, int y) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * 40 + x) * 4];
            return std::array<int, 4>{p[0], p[1], p[2], p[3]};
        };
        EXPECT_EQ(bgra(5, 5), (std::array<int, 4>{0xFF, 0, 0, 0xFF})) << "the child";
        // This is (58, 38) in the window, where the green sibling lies over the border. Getting
        // the border's own 0xFFFF3366, its bytes in blue-first order, shows that the element is
        // drawn by itself and not copied from the screen.
        EXPECT_EQ(bgra(38, 28), (std::array<int, 4>{0x66, 0x33, 0xFF, 0xFF})) << "no sibling, no backdrop";
    });
}

}  // namespace
}  // namespace xaml_tests
