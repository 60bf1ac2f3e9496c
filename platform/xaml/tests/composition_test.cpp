/*
 * Attaches shadows, sprites and clips to XAML elements and checks them by single pixels of a
 * captured window, or by the values the objects give back. A compositor is taken from an element's
 * visual and makes the brushes, shapes and geometries, which show once the sprite or clip they are
 * linked into is set on the element. They stay live after that: a colour, size or radius changed
 * on an attached object must show in the next capture without being attached again. The sampled
 * points lie a few pixels inside or outside the edges worked out from offsets and sizes.
 */
#include "capture_support.hpp"
#include "yat/platform/xaml/composition.hpp"

namespace xaml_tests {
namespace {

namespace comp = ::xaml::Microsoft::UI::Composition;
using ElementCompositionPreview = mux::Hosting::ElementCompositionPreview;

muxc::Border green_card(double x, double y) {
    muxc::Border b;
    b.Width(80);
    b.Height(40);
    b.Background(paint(0xFF00AA00));
    muxc::Canvas::SetLeft(b, x);
    muxc::Canvas::SetTop(b, y);
    return b;
}

// A container holding a shadow host under an 80 x 40 surface, as cards are built.
TEST(XamlComposition, ADropShadowFollowsItsMaskBehindTheSurface) {
    run([] {
        driver::Driver d(200, 120);
        muxc::Canvas container;
        muxc::Canvas::SetLeft(container, 40);
        muxc::Canvas::SetTop(container, 30);
        muxc::Canvas host;
        // The host comes before the card among the children, so the shadow hung on it is painted
        // first and the card covers it.
        container.Children().Append(host);
        container.Children().Append(green_card(0, 0));
        d.root().Children().Append(container);

        comp::Compositor c = ElementCompositionPreview::GetElementVisual(host).Compositor();
        auto shadow = c.CreateDropShadow();
        shadow.Color(argb(0xFF0000FF));
        // Without blur the shadow has hard edges and its place can be worked out. The card covers
        // x 40 to 120 and y 30 to 70; moved by 10, 10 the shadow covers 50 to 130 and 40 to 80.
        shadow.BlurRadius(0);
        shadow.Offset({10, 10, 0});
        auto geometry = c.CreateRoundedRectangleGeometry();
        geometry.Size({80, 40});
        auto shape = c.CreateSpriteShape(geometry);
        // The fill only makes the mask opaque. The shadow takes its shape from the mask and its
        // colour from Color, so blue is expected and not black.
        shape.FillBrush(c.CreateColorBrush(argb(0xFF000000)));
        auto mask_visual = c.CreateShapeVisual();
        mask_visual.Shapes().Append(shape);
        auto surface = c.CreateVisualSurface();
        surface.SourceVisual(mask_visual);
        shadow.Mask(c.CreateSurfaceBrush(surface));
        auto sprite = c.CreateSpriteVisual();
        sprite.Shadow(shadow);
        sprite.Size({80, 40});
        ElementCompositionPreview::SetElementChildVisual(host, sprite);

        Client shot = capture(d);
        EXPECT_EQ(shot.at(45, 35), 0xFF00AA00u) << "the surface is over the shadow";
        EXPECT_EQ(shot.at(118, 68), 0xFF00AA00u);
        for (auto [x, y] : {std::pair{125, 75}, {55, 78}, {128, 45}}) EXPECT_EQ(shot.at(x, y), 0xFF0000FFu);
        // Each point misses the shadow on one side: left of 50, above 40, right of 130 and below
        // 80.
        for (auto [x, y] : {std::pair{45, 75}, {125, 35}, {132, 75}, {125, 82}}) EXPECT_EQ(shot.at(x, y), kBackdrop);

        // Without a mask the shadow takes the visual's rectangle; a transparent one paints nothing.
        shadow.Mask(nullptr);
        // Larger than the 80 x 40 geometry, so the shadow's size shows which of the two it
        // follows: it now reaches x 150 and y 100, with 145, 95 inside and 155, 95 outside.
        sprite.Size({100, 60});
        shot = capture(d);
        EXPECT_EQ(shot.at(145, 95), 0xFF0000FFu);
        EXPECT_EQ(shot.at(155, 95), kBackdrop);
        shadow.Color(argb(0x00000000));
        EXPECT_EQ(capture(d).at(145, 95), kBackdrop);
        // The visual's own brush, at its offset, with its shadow's mask moved along.
        shadow.Color(argb(0xFF0000FF));
        shadow.Mask(c.CreateSurfaceBrush(surface));
        geometry.Size({10, 10});
        sprite.Size({10, 10});
        // From the host at 40, 30 the sprite now covers 140 to 150 by 30 to 40, clear of the card.
        // Its shadow lies 10 further each way, at 150 to 160 by 40 to 50.
        sprite.Offset({100, 0, 0});
        sprite.Brush(c.CreateColorBrush(argb(0xFFFF0000)));
        shot = capture(d);
        EXPECT_EQ(shot.at(145, 35), 0xFFFF0000u);
        EXPECT_EQ(shot.at(158, 48), 0xFF0000FFu);
        EXPECT_EQ(shot.at(162, 48), kBackdrop);
    });
}

TEST(XamlComposition, AnElementVisualsRoundedClipCutsTheElementsCorners) {
    run([] {
        driver::Driver d(200, 120);
        auto card = green_card(40, 30);
        d.root().Children().Append(card);
        auto visual = ElementCompositionPreview::GetElementVisual(card);
        EXPECT_EQ(visual, ElementCompositionPreview::GetElementVisual(card)) << "one visual an element";
        auto c = visual.Compositor();
        auto geometry = c.CreateRoundedRectangleGeometry();
        geometry.Size({80, 40});
        geometry.CornerRadius({15, 15});
        // With a radius of 15 the points a pixel or two in from the corners are cut away, while
        // 41, 50 on the straight part of the left edge stays.
        visual.Clip(c.CreateGeometricClip(geometry));
        Client shot = capture(d);
        EXPECT_EQ(shot.at(41, 31), kBackdrop);
        EXPECT_EQ(shot.at(118, 68), kBackdrop);
        EXPECT_EQ(shot.at(80, 50), 0xFF00AA00u);
        EXPECT_EQ(shot.at(41, 50), 0xFF00AA00u);
        geometry.CornerRadius({100, 100});  // limited to half the shorter side
        // Half of 40 limits the radius to 20, so the clip is a circle over x 40 to 80. The point
        // 90, 50 is on the card but outside the circle.
        geometry.Size({40, 40});
        shot = capture(d);
        EXPECT_EQ(shot.at(60, 50), 0xFF00AA00u);
        EXPECT_EQ(shot.at(90, 50), kBackdrop) << "the clip's size, not the element's";
        visual.Clip(nullptr);
        EXPECT_EQ(capture(d).at(41, 31), 0xFF00AA00u);
    });
}

TEST(XamlComposition, ObjectsRecordWhatTheyAreGiven) {
    run([] {
        // This canvas is put in no tree and nothing is drawn; it has a visual and a compositor all
        // the same.
        muxc::Canvas host;
        auto c = ElementCompositionPreview::GetElementVisual(host).Compositor();
        EXPECT_EQ(c, c.CreateSpriteVisual().Compositor()) << "one compositor a thread";
        auto shadow = c.CreateDropShadow();
        EXPECT_EQ(shadow.Color(), argb(0xFF000000));
        EXPECT_EQ(shadow.BlurRadius(), 9.0f);
        EXPECT_THROW(shadow.BlurRadius(-1), hresult_error);
        shadow.BlurRadius(4.5f);
        EXPECT_EQ(shadow.BlurRadius(), 4.5f);
        EXPECT_FALSE(shadow.Mask());
        auto surface = c.CreateVisualSurface();
        surface.SourceSize({3, 4});
        // The outer parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        EXPECT_EQ(surface.SourceSize(), (comp::float2{3, 4}));
        EXPECT_EQ(c.CreateSurfaceBrush(surface).Surface(), surface);
        EXPECT_FALSE(ElementCompositionPreview::GetElementChildVisual(host));
        auto sprite = c.CreateSpriteVisual();
        ElementCompositionPreview::SetElementChildVisual(host, sprite);
        EXPECT_EQ(ElementCompositionPreview::GetElementChildVisual(host), sprite);
        // Setting null takes the child visual off again, and the getter then returns null as it
        // did before one was set.
        ElementCompositionPreview::SetElementChildVisual(host, nullptr);
        EXPECT_FALSE(ElementCompositionPreview::GetElementChildVisual(host));
    });
}

}  // namespace
}  // namespace xaml_tests
