// Containers: backgrounds, cards, corners and the surface chrome with its
// edge, gradients, clip and shadow.
#include <cmath>

#include "surfaces/surface_state.hpp"
#include "surfaces_support.hpp"
#include "yat/platform/xaml/brushes.hpp"
#include "yat/platform/xaml/composition.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace surfaces_tests {
namespace {

namespace comp = ::xaml::Microsoft::UI::Composition;
using Preview = mux::Hosting::ElementCompositionPreview;

// The order runs clockwise from the top left, as in XAML's own CornerRadius.
mux::CornerRadius corners(double tl, double tr, double br, double bl) { return {tl, tr, br, bl}; }

// Finds the first direct child that is a Border with this name, or null. Children of other types
// are passed over, so the Canvas named yat_shadow and the Rectangle named yat_bg can't be found
// this way.
muxc::Border named_child(void* container, const char16_t* name) {
    auto canvas = element<muxc::Canvas>(container);
    for (std::uint32_t i = 0; i < canvas.Children().Size(); ++i) {
        auto border = canvas.Children().GetAt(i).try_as<muxc::Border>();
        if (border && border.Name() == ::xaml::hstring(name)) return border;
    }
    return nullptr;
}

// A container of the given size shown in an island, laid out.
struct Shown {
    // Declared first, the driver exists before the container is made and is torn down only after
    // the destructor's body has destroyed the container's handle.
    driver::Driver d{400, 300};
    void* container = yat_xaml_container_new();
    Shown(double width, double height) {
        // The size is set before the container joins the tree, so the first frame already lays it
        // out at that size.
        yat_xaml_resize(container, width, height);
        d.root().Children().Append(yat::xaml::testing::element_of(container));
        d.frame();
    }
    ~Shown() { yat_xaml_destroy(container); }
};

TEST(SurfacesContainers, DecorationsKeepTheirNamesAndOrder) {
    run([] {
        void* container = yat_xaml_container_new();
        auto canvas = element<muxc::Canvas>(container);
        ASSERT_TRUE(canvas);
        // An unnamed child stands in for the user's content and is listed as "-". It shows on
        // which side of the content each decoration lands.
        canvas.Children().Append(muxc::TextBlock());
        // The colour is packed as ARGB: 0x80FF0000 is alpha 0x80 with full red. The rectangle goes
        // in before the text block although it is made later, so it lies behind the content.
        yat_xaml_container_set_background(container, 0x80FF0000u);
        yat_xaml_container_set_background(container, 0x80FF0000u);
        EXPECT_EQ(child_names(canvas), (std::vector<std::string>{"yat_bg", "-"})) << "one rectangle, reused";
        auto rect = canvas.Children().GetAt(0).as<mux::Shapes::Rectangle>();
        EXPECT_EQ(solid_colour(rect.Fill()), (Colour{0x80, 0xFF, 0, 0}));
        EXPECT_FALSE(rect.IsHitTestVisible());

        // The surface takes over from the plain background: yat_bg is no longer in the list below,
        // and a later background colour goes to the surface's Border.
        yat_xaml_container_set_surface(container, 8, 15, 0);
        yat_xaml_container_set_shadow(container, 0x40000000u, 8, 0, 2);
        yat_xaml_container_set_border(container, 0xFF000000u, 2);
        EXPECT_EQ(child_names(canvas), (std::vector<std::string>{"yat_shadow", "yat_surface", "-", "yat_edge"}));
        // The high z-index keeps the edge above content appended after it, whose default is 0.
        EXPECT_EQ(muxc::Canvas::GetZIndex(named_child(container, u"yat_edge")), 100000);

        yat_xaml_container_set_background(container, 0xFF00FF00u);
        EXPECT_EQ(solid_colour(named_child(container, u"yat_surface").Background()), (Colour{0xFF, 0, 0xFF, 0}));
        yat_xaml_container_set_card(container, 4);
        EXPECT_EQ(child_names(canvas).front(), "yat_bg") << "a card after the surface goes behind it";
        yat_xaml_destroy(container);
    });
}

TEST(SurfacesContainers, SurfaceRadiusAndCornerMask) {
    run([] {
        void* container = yat_xaml_container_new();
        yat_xaml_container_set_corner(container, 6);
        // A negative radius counts as 0, which gives square corners.
        yat_xaml_container_set_surface(container, -4, 15, 0);
        auto surface = named_child(container, u"yat_surface");
        EXPECT_EQ(surface.CornerRadius(), corners(0, 0, 0, 0));
        EXPECT_FALSE(Preview::GetElementVisual(element<muxc::Canvas>(container)).Clip()) << "the corner clip goes";
        // The mask is read bit by bit: 1 is top left, 2 top right, 4 bottom right and 8 bottom
        // left. 0x13 is 16 + 2 + 1, so both top corners are rounded and the bit worth 16 has no
        // effect.
        yat_xaml_container_set_surface(container, 8, 0x13, 0);
        EXPECT_EQ(surface.CornerRadius(), corners(8, 8, 0, 0));
        yat_xaml_container_set_border(container, 0xFF000000u, 2);
        // The edge's radius is 7, which fits 8 less half the border's width of 2. The corners
        // outside the mask stay at 0 instead of going negative.
        EXPECT_EQ(named_child(container, u"yat_edge").CornerRadius(), corners(7, 7, 0, 0));
        // A width of 0 removes the edge from the tree rather than leaving an invisible Border.
        yat_xaml_container_set_border(container, 0xFF000000u, 0);
        EXPECT_FALSE(named_child(container, u"yat_edge"));
        yat_xaml_destroy(container);
    });
}

TEST(SurfacesContainers, ContentClipUsesHalfTheShorterSideOnTheMarkedCorners) {
    run([] {
        Shown shown(30, 100);
        // Radius 20 is too large for a width of 30, so it is cut to 30 / 2 = 15. Mask 5 is 4 + 1,
        // the top left and bottom right corners, and the last argument turns the content clip on.
        yat_xaml_container_set_surface(shown.container, 20, 5, 1);
        auto clip = Preview::GetElementVisual(element<muxc::Canvas>(shown.container)).Clip()
                        .try_as<comp::CompositionGeometricClip>();
        ASSERT_TRUE(clip);
        auto geometry = clip.Geometry().as<comp::CompositionRoundedRectangleGeometry>();
        EXPECT_EQ(geometry.CornerRadius(), (comp::float2{15, 15}));
        EXPECT_EQ(geometry.Size(), (comp::float2{30, 100}));
        // The composition rounded rectangle has a single radius for all its corners, so the effect
        // of the mask is checked on the outline function instead.
        auto outline = yat::xaml::rounded_outline(30, 100, 20, 5);
        EXPECT_EQ(outline.top_left, 15);
        EXPECT_EQ(outline.top_right, 0);
        EXPECT_EQ(outline.bottom_right, 15);
        EXPECT_EQ(outline.bottom_left, 0);
        EXPECT_EQ(named_child(shown.container, u"yat_surface").Width(), 30);

        // `geometry` was fetched before this resize. Reading the new size from it shows that the
        // existing clip is updated and not swapped for another.
        yat_xaml_resize(shown.container, 50, 60);
        shown.d.frame();
        EXPECT_EQ(geometry.Size(), (comp::float2{50, 60})) << "the clip follows the container's size";
        yat_xaml_container_set_surface(shown.container, 20, 5, 0);
        EXPECT_FALSE(Preview::GetElementVisual(element<muxc::Canvas>(shown.container)).Clip());
    });
}

TEST(SurfacesContainers, ShadowIsCreatedOnlyByAVisibleColour) {
    run([] {
        void* container = yat_xaml_container_new();
        yat_xaml_container_set_shadow(container, 0x40000000u, 8, 0, 0);
        EXPECT_EQ(element<muxc::Canvas>(container).Children().Size(), 0u) << "no surface, no shadow";
        yat_xaml_container_set_surface(container, 4, 15, 0);
        // The surface now exists, but a colour with alpha 0 still makes no shadow host.
        yat_xaml_container_set_shadow(container, 0, 8, 0, 0);
        EXPECT_EQ(child_names(element<muxc::Canvas>(container)), (std::vector<std::string>{"yat_surface"}));
        // Blur 8 becomes a composition blur radius of 12, one and a half times as much, while the
        // offset 1, 2 is passed through unscaled.
        yat_xaml_container_set_shadow(container, 0x40000000u, 8, 1, 2);
        auto host = element<muxc::Canvas>(container).Children().GetAt(0).as<muxc::Canvas>();
        EXPECT_EQ(host.Name(), ::xaml::hstring(u"yat_shadow"));
        auto visual = Preview::GetElementChildVisual(host).as<comp::SpriteVisual>();
        auto shadow = visual.Shadow().as<comp::DropShadow>();
        EXPECT_EQ(shadow.BlurRadius(), 12);
        EXPECT_EQ(shadow.Offset(), (comp::float3{1, 2, 0}));
        // `shadow` is still the object from the previous call, so this proves a change in place.
        // The blur of -3 is raised to 0.
        yat_xaml_container_set_shadow(container, 0, -3, 0, 0);
        EXPECT_EQ(shadow.Color(), (Colour{0, 0, 0, 0})) << "an existing shadow is only recoloured";
        EXPECT_EQ(shadow.BlurRadius(), 0);
        yat_xaml_destroy(container);
    });
}

TEST(SurfacesContainers, GradientsReplaceEachOtherAndTheConicImage) {
    run([] {
        // The width of 0.5 is deliberately below one pixel, which the conic step further down
        // depends on.
        Shown shown(0.5, 40);
        const double offsets[] = {0, 1};
        const std::uint32_t colours[] = {0xFFFF0000u, 0xFF0000FFu};
        const double points[] = {0, 0, 1, 1};
        yat_xaml_container_set_gradient(shown.container, points, offsets, colours, 1);
        yat_xaml_container_set_surface(shown.container, 0, 15, 0);
        auto surface = named_child(shown.container, u"yat_surface");
        // Neither a count of 0 nor a null offsets array may leave a brush behind, even when the
        // other arguments are good.
        yat_xaml_container_set_gradient(shown.container, points, offsets, colours, 0);
        yat_xaml_container_set_gradient(shown.container, points, nullptr, colours, 2);
        EXPECT_FALSE(surface.Background()) << "no stops, no gradient";

        yat_xaml_container_set_conic_gradient(shown.container, 0.5, 0.5, 0, offsets, colours, 2);
        EXPECT_FALSE(surface.Background()) << "narrower than one pixel: not drawn";
        // No second gradient call is made. The conic description was kept, and the resize to 20 x
        // 40 is what draws it.
        yat_xaml_resize(shown.container, 20, 40);
        shown.d.frame();
        auto image = surface.Background().try_as<media::ImageBrush>();
        ASSERT_TRUE(image);
        EXPECT_EQ(image.Stretch(), media::Stretch::Fill);
        auto pixels = image.ImageSource().as<::xaml::Microsoft::Graphics::Canvas::UI::Xaml::CanvasImageSource>();
        // Only a lower bound holds here, because a display scale above 1 needs more than one pixel
        // per unit.
        EXPECT_GE(pixels.PixelWidth(), 20);
        // Brushes are compared by identity below, so an image redrawn with the same content would
        // fail.
        yat_xaml_resize(shown.container, 20, 40);
        shown.d.frame();
        EXPECT_EQ(surface.Background(), image) << "the same size is not drawn again";

        yat_xaml_container_set_radial_gradient(shown.container, 0.25, 0.75, 0.5, offsets, colours, 2);
        auto radial = surface.Background().try_as<media::RadialGradientBrush>();
        ASSERT_TRUE(radial);
        EXPECT_EQ(radial.Center(), (::xaml::Windows::Foundation::Point{0.25f, 0.75f}));
        EXPECT_EQ(radial.GradientStops().Size(), 2u);
        // The conic image is redrawn on a size change, so 20 to 30 would put it back over the
        // radial brush if its description had not been dropped.
        yat_xaml_resize(shown.container, 30, 40);
        shown.d.frame();
        EXPECT_EQ(surface.Background(), radial) << "a resize does not bring the conic image back";

        // The points are two x, y pairs, start then end: 0, 0 and 1, 1 run from the top left
        // corner to the bottom right.
        yat_xaml_container_set_gradient(shown.container, points, offsets, colours, 2);
        auto linear = surface.Background().try_as<media::LinearGradientBrush>();
        ASSERT_TRUE(linear);
        EXPECT_EQ(linear.EndPoint(), (::xaml::Windows::Foundation::Point{1, 1}));
        EXPECT_EQ(linear.GradientStops().GetAt(1).Color(), (Colour{0xFF, 0, 0, 0xFF}));
    });
}

TEST(SurfacesContainers, AnimatedBackgroundRecoloursTheSameSolidBrush) {
    run([] {
        void* container = yat_xaml_container_new();
        const YatAnim description{};  // no key frames, no delay: the colour lands at once
        const YatAnim* anim = &description;
        yat_xaml_container_animate_background(container, 0xFF112233u, anim);
        auto rect = element<muxc::Canvas>(container).Children().GetAt(0).as<mux::Shapes::Rectangle>();
        // Holding the brush keeps it alive, so the identity checks below can't be misled by a new
        // brush at the same address.
        media::Brush first = rect.Fill();
        EXPECT_EQ(solid_colour(first), (Colour{0xFF, 0x11, 0x22, 0x33})) << "nothing to animate from: set";
        yat_xaml_container_animate_background(container, 0xFF445566u, anim);
        EXPECT_EQ(rect.Fill(), first);
        EXPECT_EQ(solid_colour(first), (Colour{0xFF, 0x44, 0x55, 0x66}));
        // A null animation takes the plain path, which assigns a new brush. With an animation the
        // brush has to stay the same object, as its colour is what changes.
        yat_xaml_container_animate_background(container, 0xFF000000u, nullptr);
        EXPECT_NE(rect.Fill(), first) << "without an animation the colour is set at once";
        yat_xaml_destroy(container);
    });
}

TEST(SurfacesContainers, DefaultBackgroundFollowsTheAppearanceWithoutResources) {
    run([] {
        void* container = yat_xaml_container_new();
        // There is no Application yet, so no theme resource can be found. Appearance 2 gives the
        // dark grey and 1 the light one, both written to the same rectangle.
        yat_xaml_set_appearance(2);
        yat_xaml_default_background(container);
        auto rect = element<muxc::Canvas>(container).Children().GetAt(0).as<mux::Shapes::Rectangle>();
        EXPECT_EQ(solid_colour(rect.Fill()), (Colour{0xFF, 0x20, 0x20, 0x20}));
        yat_xaml_set_appearance(1);
        yat_xaml_default_background(container);
        EXPECT_EQ(solid_colour(rect.Fill()), (Colour{0xFF, 0xF3, 0xF3, 0xF3}));
        // 0 withdraws the choice of theme. The card then finds neither a chosen theme nor a
        // resource and falls back to a faint grey, alpha 0x14.
        yat_xaml_set_appearance(0);
        yat_xaml_container_set_card(container, 6);
        EXPECT_EQ(solid_colour(rect.Fill()), (Colour{0x14, 0x80, 0x80, 0x80})) << "no card resource: the fallback";
        EXPECT_EQ(rect.RadiusX(), 6);

        // Created only now, because the checks above need resource lookups to fail.
        mux::Application application;
        application.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
        yat_xaml_container_set_card(container, 6);
        EXPECT_EQ(solid_colour(rect.Fill()), (Colour{0xB3, 0xFF, 0xFF, 0xFF})) << "the theme's card brush";
        yat_xaml_set_appearance(2);
        yat_xaml_container_set_card(container, 6);
        EXPECT_EQ(solid_colour(rect.Fill()), (Colour{0x0D, 0xFF, 0xFF, 0xFF})) << "a chosen theme's own card brush";
        // The appearance isn't tied to the container, so it is put back by hand and not left for
        // whatever runs next.
        yat_xaml_set_appearance(0);
        yat_xaml_destroy(container);
    });
}

// A card looks the same whichever way its theme came: the system's at start,
// a choice, or a theme changed while it shows.
TEST(SurfacesContainers, ACardTakesItsThemesCardBrushAndFollowsItsWindowsTheme) {
    run([] {
        mux::Application application;
        application.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
        Shown shown(100, 60);
        // The root starts with an explicit light theme, so the first expected colour doesn't
        // depend on the system's setting.
        shown.d.root().RequestedTheme(mux::ElementTheme::Light);
        yat_xaml_container_set_card(shown.container, 6);
        auto rect = element<muxc::Canvas>(shown.container).Children().GetAt(0).as<mux::Shapes::Rectangle>();
        const Colour light{0xB3, 0xFF, 0xFF, 0xFF}, dark{0x0D, 0xFF, 0xFF, 0xFF};
        EXPECT_EQ(solid_colour(rect.Fill()), light);
        // Each step differs in colour from the one before it, so a fill that failed to follow
        // would show. Dark comes twice to prove that following goes on after a change back, and
        // Default resolves to light here.
        for (auto [theme, fill] : {std::pair{mux::ElementTheme::Dark, dark}, std::pair{mux::ElementTheme::Light, light},
                                   std::pair{mux::ElementTheme::Dark, dark}, std::pair{mux::ElementTheme::Default, light}}) {
            SCOPED_TRACE(static_cast<int>(theme));
            // The card isn't set again and no frame is run: the change of theme alone must refresh
            // the fill.
            shown.d.root().RequestedTheme(theme);
            EXPECT_EQ(solid_colour(rect.Fill()), fill);
        }
    });
}

// The fill takes the frame it is given in the same layout pass: sized after
// it, by the container's SizeChanged, it would cost the window a second pass.
// A container's limits decide its size over its frame, and so its fill's.
TEST(SurfacesContainers, AFramedFillTakesTheFramesSizeInTheSamePass) {
    run([] {
        Shown shown(100, 60);
        yat_xaml_container_set_card(shown.container, 6);
        shown.d.frame();
        auto rect = element<muxc::Canvas>(shown.container).Children().GetAt(0).as<mux::Shapes::Rectangle>();
        yat_xaml_set_geometry(shown.container, 10, 20, 140, 80);
        EXPECT_EQ(rect.Width(), 140) << "sized with the frame, before the layout pass";
        EXPECT_EQ(rect.Height(), 80);
        shown.d.frame();
        // The counters run on from frame to frame, so only the difference says what the second
        // frame did. The frame before has already done the layout for 140 x 80.
        const driver::LayoutRuns before = driver::layout_runs();
        shown.d.frame();
        const driver::LayoutRuns after = driver::layout_runs();
        EXPECT_EQ(after.measures - before.measures, 0u) << "nothing left for a second pass";

        auto canvas = element<muxc::Canvas>(shown.container);
        // With these limits a frame of 150 x 90 comes out as 200 x 85: the width is raised to the
        // minimum and the height cut to the maximum.
        canvas.MinWidth(200);
        canvas.MaxHeight(85);
        // The second frame, 160 x 95, also ends at 200 x 85. The container's actual size doesn't
        // change, so no SizeChanged would correct a fill that had been given the raw 160 x 95.
        for (auto [width, height] : {std::pair{150, 90}, std::pair{160, 95}}) {
            SCOPED_TRACE(width);
            yat_xaml_set_geometry(shown.container, 10, 20, width, height);
            shown.d.frame();
            EXPECT_EQ(canvas.ActualWidth(), 200);
            EXPECT_EQ(rect.Width(), 200) << "a frame within the same limits changes no size";
            EXPECT_EQ(rect.Height(), 85);
        }

        yat_xaml_container_set_surface(shown.container, 8, 15, 0);
        // No frame runs before the check. The height is compared because 70 lies under the limit
        // of 85, while a width of 120 would be raised to 200.
        yat_xaml_set_geometry(shown.container, 0, 0, 120, 70);
        EXPECT_EQ(named_child(shown.container, u"yat_surface").Height(), 70) << "a surface is sized with it too";
    });
}

// Makes one named platform call fail at a time and checks what the container holds afterwards. The
// error must not leave the C function, so the test simply carries on with the next call.
TEST(SurfacesContainers, FailuresStopTheOperationInsideTheGuard) {
    run([] {
        void* container = yat_xaml_container_new();
        driver::fail_next("ElementCompositionPreview.GetElementVisual");
        yat_xaml_container_set_corner(container, 5);
        auto rect = element<muxc::Canvas>(container).Children().GetAt(0).as<mux::Shapes::Rectangle>();
        EXPECT_EQ(rect.RadiusX(), 5) << "the radius set before the clip step stays";
        // Here the surface can't subscribe to the container's size. The border set next still
        // finds a surface to edge, because that was recorded first.
        driver::fail_next("Canvas.SizeChanged");
        yat_xaml_container_set_surface(container, 8, 15, 0);
        yat_xaml_container_set_border(container, 0xFF000000u, 2);
        EXPECT_TRUE(named_child(container, u"yat_edge")) << "the state was stored before the failing step";
        // The shadow's shape can't be made, so the host must not be left in the children. The
        // front child is still the surface.
        driver::fail_next("CompositionSpriteShape.Create");
        yat_xaml_container_set_shadow(container, 0x40000000u, 8, 0, 0);
        EXPECT_EQ(child_names(element<muxc::Canvas>(container)).front(), "yat_surface") << "no half-made shadow host";
        // The failure was used up by the call before, so the same arguments now succeed and the
        // shadow goes in behind the surface. A failed attempt doesn't block a later one.
        yat_xaml_container_set_shadow(container, 0x40000000u, 8, 0, 0);
        EXPECT_EQ(child_names(element<muxc::Canvas>(container)).front(), "yat_shadow");
        yat_xaml_destroy(container);
    });
}

}  // namespace
}  // namespace surfaces_tests
