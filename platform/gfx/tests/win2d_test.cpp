// The drawing library's session and pictures, read back as pixels.
#include <gtest/gtest.h>

#include "yat/platform/gfx/wic.hpp"
#include "yat/platform/gfx/win2d.hpp"

namespace {

namespace gfx = yat::platform::gfx;
namespace w2d = yat::platform::gfx::win2d;
using gfx::Color;

// Opaque, so in the cases below a change in a result's alpha comes from the composite mode.
constexpr Color red = Color::from_argb(0xFFFF0000);
constexpr Color blue = Color::from_argb(0xFF0000FF);

// Reading a pixel through `at` closes the session first, so a test does all its drawing before its
// first read. Several reads in a row close it again each time, which must stay harmless. `target`
// is declared before `session` because the session is created from it.
struct Target {
    std::shared_ptr<w2d::CanvasRenderTarget> target;
    std::unique_ptr<w2d::CanvasDrawingSession> session;
    explicit Target(int w = 40, int h = 40)
        : target(std::make_shared<w2d::CanvasRenderTarget>(w2d::CanvasDevice::GetSharedDevice(), w, h)),
          session(target->CreateDrawingSession()) {}
    std::uint32_t at(int x, int y) {
        session->Close();
        return target->surface().color_at(x, y).argb();
    }
};

// Each case fills the whole target with `under`, then draws a 10 by 10 square of `over` from a
// command list. The pixel at (15, 15) lies in the square and shows the mode. The one at (30, 30)
// lies outside it and must keep `under`, even for a mode that erases.
TEST(Win2D, CompositeModesMeetWhatIsThereAsCairoOperators) {
    struct Case {
        w2d::CanvasComposite mode;
        Color under, over;
        std::uint32_t expected;
    };
    // All colours are opaque, so the results can be worked out per channel: darken takes the
    // smaller values, 80FF00 with FF4000 giving 804000, and multiply leaves only the green that
    // yellow and cyan share. An opaque source under destination_out removes everything, alpha
    // included.
    const Case cases[] = {
        {w2d::CanvasComposite::source_over, red, blue, 0xFF0000FF},
        {w2d::CanvasComposite::add, red, blue, 0xFFFF00FF},
        {w2d::CanvasComposite::destination_out, red, blue, 0x00000000},
        {w2d::CanvasComposite::multiply, Color::from_argb(0xFFFFFF00), Color::from_argb(0xFF00FFFF), 0xFF00FF00},
        {w2d::CanvasComposite::screen, red, blue, 0xFFFF00FF},
        {w2d::CanvasComposite::darken, Color::from_argb(0xFF80FF00), Color::from_argb(0xFFFF4000), 0xFF804000},
        {w2d::CanvasComposite::lighten, Color::from_argb(0xFF80FF00), Color::from_argb(0xFFFF4000), 0xFFFFFF00},
    };
    for (const Case& c : cases) {
        Target t;
        t.session->FillGeometry(gfx::Path::rectangle({0, 0, 40, 40}), c.under);
        w2d::CanvasCommandList list(t.session->Device());
        {
            // The scope ends the recording session before the list is drawn.
            auto rec = list.CreateDrawingSession();
            rec->FillGeometry(gfx::Path::rectangle({10, 10, 10, 10}), c.over);
        }
        t.session->DrawImage(list, gfx::Point{}, c.mode);
        EXPECT_EQ(t.at(15, 15), c.expected) << static_cast<int>(c.mode);
        EXPECT_EQ(t.at(30, 30), c.under.argb()) << "outside the drawing " << static_cast<int>(c.mode);
    }
}

TEST(Win2D, LayersClipInTheirTransformAndShadowsBlurTheRecordedCoverage) {
    Target t(60, 60);
    t.session->Transform(gfx::Matrix::translation(10, 0));
    // The clip is placed by the transform in force at the push, so 0..20 becomes 10..30. Resetting
    // the transform afterwards must not move it: the 60 wide fill survives only between x 10 and
    // 30.
    t.session->PushLayer(gfx::Path::rectangle({0, 0, 20, 60}));
    t.session->Transform(gfx::Matrix{});
    t.session->FillGeometry(gfx::Path::rectangle({0, 0, 60, 10}), red);
    t.session->PopLayer();
    EXPECT_EQ(t.at(5, 5), 0u) << "left of the layer";
    EXPECT_EQ(t.at(15, 5), 0xFFFF0000u);
    EXPECT_EQ(t.at(35, 5), 0u) << "right of the layer";

    Target s(60, 60);
    w2d::CanvasCommandList list(s.session->Device());
    list.CreateDrawingSession()->FillGeometry(gfx::Path::rectangle({10, 20, 20, 20}), red);
    // The recorded square spans x 10..30, so its shadow spans 30..50. The samples at 40 and 20 are
    // ten pixels from the shadow's left edge, beyond the reach of the blur; the one at 30 sits on
    // that edge and gets a partial alpha.
    s.session->DrawShadow(list, Color::from_argb(0xFF000000), 2, {20, 0});
    EXPECT_EQ(s.at(40, 30), 0xFF000000u) << "inside the offset shape";
    EXPECT_EQ(s.at(20, 30), 0u) << "the shape itself is not drawn by its shadow";
    std::uint32_t edge = s.at(30, 30) >> 24;
    EXPECT_GT(edge, 0x20u);
    EXPECT_LT(edge, 0xE0u) << "the edge is blurred";
}

TEST(Win2D, TargetsReadBackAsBlueGreenRedAlphaAndFaultsAreTakenOnce) {
    Target t(2, 1);
    t.session->FillGeometry(gfx::Path::rectangle({0, 0, 1, 1}), Color::from_argb(0xFF112233));
    t.session->Close();
    // Only the first of the two pixels was painted; the second stays transparent black.
    EXPECT_EQ(t.target->GetPixelBytes(), (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0xFF, 0, 0, 0, 0}));
    EXPECT_THROW(t.session->Clear(red), w2d::Win2DError) << "a closed session draws nothing";

    auto device = w2d::CanvasDevice::GetSharedDevice();
    EXPECT_EQ(w2d::CanvasDevice::GetSharedDevice(), device);
    w2d::faults::lose_shared_device();
    EXPECT_NE(w2d::CanvasDevice::GetSharedDevice(), device);

    // The fault is used up by one load: the first call throws, the next succeeds.
    w2d::faults::fail_library_load();
    try {
        w2d::ensure_win2d();
        ADD_FAILURE() << "the load did not fail";
    } catch (const w2d::Win2DError& e) {
        EXPECT_EQ(e.code(), w2d::E_MODULE_NOT_FOUND);
    }
    EXPECT_NO_THROW(w2d::ensure_win2d());
    w2d::faults::resize_next_render_target(3, 4);
    // The override also serves a single target: 5 by 5 comes out 3 wide once, then 5 again.
    EXPECT_EQ(Target(5, 5).target->width(), 3);
    EXPECT_EQ(Target(5, 5).target->width(), 5);
}

TEST(Win2D, DecodingIntoABoxAveragesTheCoveredPixels) {
    gfx::Surface picture(400, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            picture.pixels()[static_cast<std::size_t>(y) * 400 + x] = (x % 2 == 0) ? 0xFFFFFFFFu : 0xFF000000u;
    auto png = gfx::encode_png(picture);
    ASSERT_TRUE(png);
    struct Case {
        std::uint32_t box_w, box_h;
        int w, h;
    };
    // The picture shrinks to fit the box and keeps its shape: 400 by 200 into 100 by 100 scales by
    // 1/4 to 100 by 50. A zero side means no limit at all, a larger box does not enlarge, and no
    // side drops below one pixel.
    for (Case c : {Case{100, 100, 100, 50}, Case{0, 0, 400, 200}, Case{100, 0, 400, 200}, Case{1000, 1000, 400, 200},
                   Case{1, 1, 1, 1}}) {
        auto decoded = gfx::decode_image_pixels(*png, c.box_w, c.box_h);
        ASSERT_TRUE(decoded) << c.box_w;
        EXPECT_EQ(decoded->width(), c.w) << c.box_w << "x" << c.box_h;
        EXPECT_EQ(decoded->height(), c.h) << c.box_w << "x" << c.box_h;
    }
    auto small = gfx::decode_image_pixels(*png, 100, 100);
    // Each decoded pixel covers four columns, two white and two black: 255 / 2 rounds up to 0x80.
    EXPECT_EQ(small->pixel(10, 10), 0xFF808080u) << "white and black columns average to grey";
}

}  // namespace
