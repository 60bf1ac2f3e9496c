#include "capture_support.hpp"
#include "yat/platform/xaml/canvas_control.hpp"

namespace xaml_tests {
namespace {

namespace w2d = ::xaml::Microsoft::Graphics::Canvas;

TEST(XamlCanvasControl, DrawsOnShowingResizingAndInvalidateAndShowsWhatItDrew) {
    run([] {
        driver::Driver d(200, 120);
        w2d::UI::Xaml::CanvasControl canvas;
        canvas.Width(100);
        canvas.Height(50);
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
            kept = s;
        });
        d.frame();
        EXPECT_TRUE(draws.empty()) << "not in an island yet";
        d.root().Children().Append(canvas);
        d.frame();
        d.frame();
        ASSERT_EQ(draws, (std::vector<std::pair<float, float>>{{100, 50}}));
        Client c = capture(d);
        EXPECT_EQ(c.at(21, 21), 0xFF202020u) << "the clear colour";
        EXPECT_EQ(c.at(31, 31), 0xFFFF0000u);
        EXPECT_EQ(c.at(48, 48), 0xFFFF0000u);
        EXPECT_EQ(c.at(90, 45), 0xFF0000FFu);
        EXPECT_EQ(c.at(60, 65), 0xFF00FF00u);
        EXPECT_EQ(c.at(125, 65), kBackdrop);
        d.advance(200);
        EXPECT_EQ(draws.size(), 1u) << "nothing asked for another Draw";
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
        EXPECT_EQ(capture(d).at(95, 65), kBackdrop);
    });
}

}  // namespace
}  // namespace xaml_tests
