/*
 * Tests when a CanvasControl calls its Draw handler and which pixels its drawing leaves in the
 * window. Each test puts a canvas under the driver's root, logs the control's size at each Draw
 * and reads the window back with capture, which runs a frame first. Draws are tied to showing,
 * invalidating, resizing and a change of DPI.
 */
#include "capture_support.hpp"
#include "yat/platform/gfx/win2d.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/canvas_control.hpp"

namespace xaml_tests {
namespace {

namespace w2d = ::xaml::Microsoft::Graphics::Canvas;
namespace gfx = yat::platform::gfx;
namespace win32 = yat::platform::win32;

TEST(XamlCanvasControl, DrawsOnShowingResizingAndInvalidateAndShowsWhatItDrew) {
    run([] {
        driver::Driver d(200, 120);
        w2d::UI::Xaml::CanvasControl canvas;
        canvas.Width(100);
        canvas.Height(50);
        // The offset of 20 on both axes is added to canvas coordinates to find the window pixels
        // read below.
        muxc::Canvas::SetLeft(canvas, 20);
        muxc::Canvas::SetTop(canvas, 20);
        canvas.ClearColor(argb(0xFF202020));
        std::vector<std::pair<float, float>> draws;
        w2d::CanvasDrawingSession kept{nullptr};
        canvas.Draw([&](const w2d::UI::Xaml::CanvasControl& sender, const w2d::UI::Xaml::CanvasDrawEventArgs& e) {
            draws.emplace_back(sender.Size().Width, sender.Size().Height);
            auto s = e.DrawingSession();
            s.FillRectangle(10, 10, 20, 20, argb(0xFFFF0000));
            s.FillEllipse(70, 25, 10, 10, argb(0xFF0000FF));
            s.DrawLine(0, 45, 200, 45, argb(0xFF00FF00), 2);  // past the right edge: clipped
            // Keeps the session past the handler's return, to show further down that it then
            // refuses to draw.
            kept = s;
        });
        d.frame();
        EXPECT_TRUE(draws.empty()) << "not in an island yet";
        d.root().Children().Append(canvas);
        d.frame();
        // A second frame with nothing changed must not draw again, so the log still holds one
        // entry.
        d.frame();
        ASSERT_EQ(draws, (std::vector<std::pair<float, float>>{{100, 50}}));
        Client c = capture(d);
        EXPECT_EQ(c.at(21, 21), 0xFF202020u) << "the clear colour";
        // The red square runs from 10 to 30 in the canvas, so from 30 to 50 in the window. This
        // point and (48, 48) lie just inside opposite corners.
        EXPECT_EQ(c.at(31, 31), 0xFFFF0000u);
        EXPECT_EQ(c.at(48, 48), 0xFFFF0000u);
        EXPECT_EQ(c.at(90, 45), 0xFF0000FFu);
        EXPECT_EQ(c.at(60, 65), 0xFF00FF00u);
        // The canvas ends at 20 + 100 = 120, so the green line, which would run on to 220, must
        // not reach x = 125.
        EXPECT_EQ(c.at(125, 65), kBackdrop);
        d.advance(200);
        EXPECT_EQ(draws.size(), 1u) << "nothing asked for another Draw";
        // Written out as a try block because the error's code is checked as well as its type.
        try {
            kept.Clear(argb(0xFFFFFFFF));
            ADD_FAILURE() << "a session drew after its Draw";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), ::xaml::E_ILLEGAL_METHOD_CALL);
        }
        canvas.Invalidate();
        d.frame();
        canvas.Width(60);
        d.frame();
        d.frame();
        EXPECT_EQ(draws, (std::vector<std::pair<float, float>>{{100, 50}, {100, 50}, {60, 50}}));
        // The narrowed canvas ends at 20 + 60 = 80, so the green line that was at x = 95 before
        // must be gone.
        EXPECT_EQ(capture(d).at(95, 65), kBackdrop);
    });
}

// At 192 DPI the control's picture has the device's pixels: what its Draw
// draws in units scaled by the window's scale, as the drawing code does, is
// sharp (a unit-wide bar two whole pixels), and a change of DPI draws it anew.
TEST(XamlCanvasControl, AtTwiceTheDpiItsPictureHasTheDevicesPixels) {
    run([] {
        // Must come before the driver, since a window takes the system DPI when it is made.
        AtSystemDpi at_192(192);
        driver::Driver d(200, 120);
        w2d::UI::Xaml::CanvasControl canvas;
        canvas.Width(40);
        canvas.Height(20);
        muxc::Canvas::SetLeft(canvas, 10);
        muxc::Canvas::SetTop(canvas, 10);
        canvas.ClearColor(argb(0xFFFFFFFF));
        std::vector<std::pair<float, float>> draws;
        canvas.Draw([&](const w2d::UI::Xaml::CanvasControl& sender, const w2d::UI::Xaml::CanvasDrawEventArgs& e) {
            draws.emplace_back(sender.Size().Width, sender.Size().Height);
            const double scale = sender.XamlRoot().RasterizationScale();
            gfx::win2d::CanvasDrawingSession& s = e.DrawingSession().Drawing();
            // Without this scaling the bar would be one device pixel wide, not two.
            s.Transform(gfx::Matrix::scaling(scale, scale));
            s.FillGeometry(gfx::Path::rectangle({5, 5, 1, 10}), gfx::Color{0xFF, 0, 0, 0});
        });
        d.root().Children().Append(canvas);
        Client c = capture(d);
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws.back(), (std::pair<float, float>{40, 20})) << "its size in the island's units";
        // The control stands at pixels (20, 20), the bar at (30, 30) to (32, 50).
        for (int x : {30, 31}) EXPECT_EQ(c.at(x, 40), 0xFF000000u) << x;
        for (int x : {29, 32}) EXPECT_EQ(c.at(x, 40), 0xFFFFFFFFu) << x;
        EXPECT_EQ(c.at(30, 29), 0xFFFFFFFFu);
        EXPECT_EQ(c.at(30, 49), 0xFF000000u);

        const std::size_t before = draws.size();
        // At 96 DPI a unit is one pixel again: the control stands at 10 and the bar covers only
        // column 15, with white at 14 and 16.
        win32::inject(win32::DpiChange{d.window(), 96});
        c = capture(d);
        EXPECT_GT(draws.size(), before) << "drawn anew at the new scale";
        EXPECT_EQ(c.at(15, 20), 0xFF000000u);
        for (int x : {14, 16}) EXPECT_EQ(c.at(x, 20), 0xFFFFFFFFu) << x;
    });
}

}  // namespace
}  // namespace xaml_tests
