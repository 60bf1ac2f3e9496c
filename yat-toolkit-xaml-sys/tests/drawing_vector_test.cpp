// Vector icons as multi-colour content and as single-colour PathIcons.
#include "capture_support.hpp"
#include "drawing/vector_elements.hpp"
#include "surfaces_support.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;
namespace shapes = ::xaml::Microsoft::UI::Xaml::Shapes;
namespace driver = ::yat::platform::xaml::testing;
namespace d2d = yat::platform::gfx::d2d;
using xaml_tests::run;

// A 24 x 24 icon: a filled square, a record with bad data, and a stroked diagonal.
constexpr const char* three_records =
    "V 24 24\n"
    "P #FF112233 0 none 0\tM 4 4 L 20 4 L 20 20 L 4 20 Z\n"
    "P #80FF0000 0 none 0\tQ 1 1\n"
    "P none 0 #80445566 2 round Triangle\tM 2 2 L 22 22";

// The index counts drawn paths, not records: a skipped record takes no place, so the third record
// of `three_records` is path 1.
shapes::Path path_at(const muxc::Viewbox& content, std::uint32_t i) {
    return content.Child().as<muxc::Canvas>().Children().GetAt(i).as<shapes::Path>();
}
// Packs the colour as 0xAARRGGBB. Each byte is widened before its shift, since an alpha of 0x80
// moved up by 24 would not fit a signed int.
std::uint32_t argb_of(const media::Brush& brush) {
    auto c = brush.as<media::SolidColorBrush>().Color();
    return std::uint32_t{c.A} << 24 | std::uint32_t{c.R} << 16 | std::uint32_t{c.G} << 8 | c.B;
}

// The second argument of `build_vector_content` picks the stretch: 1 is UniformToFill, 2 is Fill,
// and the unlisted 7 gives Uniform. The fourth picks the colours: 0 keeps those of the records, 1
// takes the tint in the third argument, 2 binds to the theme.
TEST(DrawingVector, ContentSkipsBadRecordsAndColoursByTintMode) {
    run([] {
        muxc::Viewbox own = yat::xaml::build_vector_content(three_records, 1, 0, 0);
        ASSERT_TRUE(own);
        EXPECT_EQ(own.Stretch(), media::Stretch::UniformToFill);
        auto canvas = own.Child().as<muxc::Canvas>();
        EXPECT_EQ(canvas.Width(), 24);
        ASSERT_EQ(canvas.Children().Size(), 2u) << "the bad record is skipped";
        EXPECT_EQ(argb_of(path_at(own, 0).Fill()), 0xFF112233u);
        EXPECT_FALSE(path_at(own, 0).Stroke());
        shapes::Path stroke = path_at(own, 1);
        EXPECT_EQ(argb_of(stroke.Stroke()), 0x80445566u);
        EXPECT_EQ(stroke.StrokeThickness(), 2);
        EXPECT_EQ(stroke.StrokeStartLineCap(), media::PenLineCap::Flat) << "cap tokens are case-sensitive";
        // "Triangle" names no line join, so the join is Miter; a token that is not recognised does
        // not make the record bad.
        EXPECT_EQ(stroke.StrokeLineJoin(), media::PenLineJoin::Miter);

        muxc::Viewbox tinted = yat::xaml::build_vector_content(three_records, 7, 0x80FF0000, 1);
        EXPECT_EQ(tinted.Stretch(), media::Stretch::Uniform);
        EXPECT_EQ(argb_of(path_at(tinted, 0).Fill()), 0x80FF0000u) << "alpha 255 x 128";
        // The tint replaces the record's red, green and blue, while the two alphas multiply. The
        // stroke has 0x80 and so has the tint: 16511 / 255 is 64 in whole numbers, 0x40. The
        // opaque fill above gives 32767 / 255, which is 128, 0x80.
        EXPECT_EQ(argb_of(path_at(tinted, 1).Stroke()), 0x40FF0000u) << "(128 x 128 + 127) / 255";

        // The theme's brushes are the controls' resources of the application.
        mux::Application application;
        application.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
        muxc::Viewbox themed = yat::xaml::build_vector_content(three_records, 2, 0, 2);
        ASSERT_TRUE(themed);
        EXPECT_EQ(themed.Stretch(), media::Stretch::Fill);
        // In theme mode the colour comes through a style's setter instead of a brush set on the
        // path, so the setters are what can be checked.
        auto setters = path_at(themed, 1).Style().Setters();
        ASSERT_EQ(setters.Size(), 1u) << "a stroke-only path binds its stroke alone";
        EXPECT_EQ(setters.GetAt(0).as<mux::Setter>().Property(), shapes::Shape::StrokeProperty());
        EXPECT_EQ(path_at(themed, 0).Style().Setters().Size(), 1u);
        EXPECT_NE(path_at(themed, 0).Style(), path_at(themed, 1).Style());

        muxc::Viewbox round = yat::xaml::build_vector_content("V 8 8\nP none 0 #FF000000 1 Round Bevel\tM 0 0 L 8 8", 0, 0, 0);
        EXPECT_EQ(path_at(round, 0).StrokeEndLineCap(), media::PenLineCap::Round);
        EXPECT_EQ(path_at(round, 0).StrokeLineJoin(), media::PenLineJoin::Bevel);
        // A line with no starting "M" is bad data. As it is the only record, the result is null
        // and not an empty Viewbox.
        EXPECT_FALSE(yat::xaml::build_vector_content("V 8 8\nP #FF000000 0 none 0\tL 1 1", 0, 0, 0))
            << "no path drawn: no content";
        EXPECT_FALSE(yat::xaml::build_vector_content(nullptr, 0, 0, 0));
    });
}

// Drives the sink by hand in the order a Direct2D geometry uses: fill mode, then each figure from
// begin to end, then `Close`, and only then is the geometry read.
TEST(DrawingVector, TheSinkBuildsFiguresAsDirect2DHandsThemOut) {
    run([] {
        yat::xaml::IconGeometrySink sink;
        sink.SetFillMode(d2d::FillMode::winding);
        sink.BeginFigure({1, 2}, d2d::FigureBegin::hollow);
        const yat::platform::gfx::Point lines[3] = {{3, 4}, {5, 6}, {7, 8}};
        sink.AddLines(lines, 3);
        const d2d::BezierSegment curves[2] = {{{1, 1}, {2, 2}, {3, 3}}, {{4, 4}, {5, 5}, {6, 6}}};
        sink.AddBeziers(curves, 2);
        sink.EndFigure(d2d::FigureEnd::open);
        // A figure that gets no segments is still kept, which is why two figures are expected
        // below.
        sink.BeginFigure({0, 0}, d2d::FigureBegin::filled);
        sink.EndFigure(d2d::FigureEnd::closed);
        sink.Close();
        media::PathGeometry g = sink.geometry();
        EXPECT_EQ(g.FillRule(), media::FillRule::Nonzero);
        ASSERT_EQ(g.Figures().Size(), 2u);
        media::PathFigure first = g.Figures().GetAt(0);
        EXPECT_FALSE(first.IsFilled());
        EXPECT_FALSE(first.IsClosed());
        // Each line and each curve becomes a segment of its own, in the order added: three lines
        // at 0 to 2 and two curves at 3 and 4. Index 2 is thus the line to (7, 8), and index 4 the
        // curve ending at (6, 6).
        ASSERT_EQ(first.Segments().Size(), 5u);
        EXPECT_EQ(first.Segments().GetAt(2).as<media::LineSegment>().Point().X, 7);
        EXPECT_EQ(first.Segments().GetAt(4).as<media::BezierSegment>().Point3().Y, 6);
        EXPECT_TRUE(g.Figures().GetAt(1).IsFilled());
        EXPECT_TRUE(g.Figures().GetAt(1).IsClosed());
    });
}

// Unlike the multi-colour content, which drops a bad record and shows the rest, an icon is all or
// nothing: one painted record that cannot be read makes the handle null.
TEST(DrawingVector, SingleColourIconsUniteEveryPaintedArea) {
    run([] {
        EXPECT_EQ(yat_xaml_vector_icon(three_records, 0, 0, 16), nullptr) << "a painted bad record spoils the icon";
        EXPECT_EQ(yat_xaml_vector_icon("V 24 24\nP none 0 #FF000000 0\tM 0 0 L 24 24", 0, 0, 16), nullptr)
            << "a stroke of width 0 paints nothing";
        EXPECT_EQ(yat_xaml_vector_icon(nullptr, 0, 0, 16), nullptr);

        // An unpainted bad record is not looked at; the view 24 x 48 at 16 pixels scales by 1/3.
        void* handle = yat_xaml_vector_icon(
            "V 24 48\nP none 0 none 0\tQ\nP #FF000000 0 none 0\tM 0 0 L 24 0 L 24 24 L 0 24 Z\n"
            "P none 0 #FF000000 6\tM 0 36 L 24 36",
            0xFF00AA00, 1, 16);
        ASSERT_NE(handle, nullptr);
        auto icon = surfaces_tests::element<muxc::PathIcon>(handle);
        ASSERT_TRUE(icon);
        EXPECT_EQ(argb_of(icon.Foreground()), 0xFF00AA00u);
        auto geometry = icon.Data().as<media::PathGeometry>();
        auto scale = geometry.Transform().as<media::ScaleTransform>();
        // The longer side of the view decides, and both axes share the factor: 16 / 48 and not 16
        // / 24, so the icon keeps its proportions within 16 pixels.
        EXPECT_DOUBLE_EQ(scale.ScaleX(), 16.0 / 48);
        EXPECT_DOUBLE_EQ(scale.ScaleY(), 16.0 / 48);
        EXPECT_EQ(geometry.Figures().Size(), 2u) << "the square and the widened line";
        auto bounds = geometry.Bounds();
        // The line at y 36 is 6 wide and covers 33 to 39. With the square starting at 0 the whole
        // is 39 high, and the bounds include the transform: 39 / 3 is 13.
        EXPECT_NEAR(bounds.Height, 39.0 / 3, 0.01) << "down to the stroke's lower edge at 39";

        // On screen, the icon shows its foreground in both areas.
        driver::Driver d(40, 40);
        d.root().Children().Append(icon);
        auto shot = xaml_tests::capture(d);
        // After scaling, the square covers y 0 to 8 and the stroke 11 to 13. The probes at 4 and
        // 12 fall inside them, and the one at 10 in the gap between.
        EXPECT_EQ(shot.at(4, 4), 0xFF00AA00u);
        EXPECT_EQ(shot.at(4, 12), 0xFF00AA00u) << "the stroke at y 36 / 3";
        EXPECT_EQ(shot.at(4, 10), xaml_tests::kBackdrop);
        // The icon is taken out of the driver's tree before its handle is destroyed.
        d.root().Children().Clear();
        yat_xaml_destroy(handle);
    });
}

}  // namespace
