// Vector shapes, pictures and icons: path markup, Path, Viewbox, Image with
// its bitmaps and streams, the icon elements, render transforms and clips,
// checked by layout and by the captured pixels one pixel inside each edge.
#include <unistd.h>

#include <functional>

#include "capture_support.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/imagery.hpp"
#include "yat/spec/assets.hpp"
#include "yat/testing/temp_dir.hpp"

namespace xaml_tests {
namespace {

namespace gfx = yat::platform::gfx;
namespace imaging = media::Imaging;
using ::xaml::Windows::Foundation::Point;
using ::xaml::Windows::Foundation::Uri;

// Both colours have full alpha, so a painted pixel is captured as exactly this value, with no
// backdrop mixed in.
constexpr std::uint32_t kRed = 0xFFFF3366;
constexpr std::uint32_t kBlue = 0xFF2255CC;

template <class E>
E placed(E element, double x, double y) {
    // The position is an attached property read by the parent Canvas. Returning the element lets
    // the call sit inside Append.
    muxc::Canvas::SetLeft(element, x);
    muxc::Canvas::SetTop(element, y);
    return element;
}
// A PNG of `w` by `h` in one colour, written into `dir`.
std::filesystem::path png_file(const yat::testing::TempDir& dir, const char* name, int w, int h, std::uint32_t argb) {
    gfx::Surface s(w, h);
    // Surface pixels hold premultiplied colour, so the ARGB value is converted before it is
    // stored.
    std::ranges::fill(s.pixels(), gfx::premultiplied(gfx::Color::from_argb(argb)));
    auto file = dir.path() / name;
    // A throw is used because gtest's ASSERT macros work only in functions that return void.
    if (!gfx::write_png(s, file)) throw std::runtime_error("cannot write a PNG");
    return file;
}
hstring file_uri(const std::filesystem::path& file) { return ::xaml::to_hstring("file://" + file.string()); }

TEST(XamlGraphics, PathMarkupReadsFiguresAndTheirExtent) {
    struct Row {
        const char16_t* markup;
        std::uint32_t figures;
        // Counts the segments of figure 0 only. A closing Z sets IsClosed and adds no segment, so
        // "L L Z" counts 2.
        std::uint32_t first_segments;
        ::xaml::Windows::Foundation::Rect bounds;
    };
    // Bounds are x, y, width and height. In the row with Q, the top of -4 fits a quadratic written
    // as a cubic, whose control points lie two thirds of the way to -6; the curve itself rises
    // only to -3.
    const Row rows[] = {
        {u"M 0,0 L 10,0 L 10,5 Z", 1, 2, {0, 0, 10, 5}},
        {u"M1 1 10 1 10 10", 1, 2, {1, 1, 9, 9}},                 // pairs after a move are lines
        {u"m 2,2 h 4 v 3 h -4 z", 1, 3, {2, 2, 4, 3}},            // relative, horizontal and vertical
        {u"F1 M0,0 C 0,10 10,10 10,0", 1, 1, {0, 0, 10, 10}},     // control points count
        {u"M0,0 L4,4 M10,10 L.5.5", 2, 1, {0, 0, 10, 10}},       // ".5.5" is two numbers
        {u"M0,0 Q 5,-6 10,0 A 5,5 0 1 1 20,0", 1, 2, {0, -4, 20, 4}},  // the curve's hull; an arc's ends
        {u"M-1e1,0 L0,0", 1, 1, {-10, 0, 10, 0}},
    };
    run([&] {
        for (const Row& row : rows) {
            auto g = media::PathGeometry::Parse(row.markup);
            std::string name = ::xaml::to_string(row.markup);
            // This must stop the row on a mismatch, because the next check takes figure 0.
            ASSERT_EQ(g.Figures().Size(), row.figures) << name;
            EXPECT_EQ(g.Figures().GetAt(0).Segments().Size(), row.first_segments) << name;
            EXPECT_EQ(g.Bounds(), row.bounds) << name;
        }
        EXPECT_EQ(media::PathGeometry::Parse(u"F1 M0,0 L1,1").FillRule(), media::FillRule::Nonzero);
        // Markup reads a Path's Data the same way, and refuses what it cannot read.
        auto path = mux::Markup::XamlReader::Load(
                        u"<Path xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" Data=\"M0,0 H8 V4\"/>")
                        .as<shapes::Path>();
        EXPECT_EQ(path.Data().Bounds(), (::xaml::Windows::Foundation::Rect{0, 0, 8, 4}));
        // The same kind of bad data is reported differently by route: the markup reader gives its
        // own parse error, while Parse, further down, gives E_INVALIDARG.
        try {
            mux::Markup::XamlReader::Load(
                u"<Path xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" Data=\"M0\"/>");
            ADD_FAILURE() << "read a Path of bad markup";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), ::xaml::E_XAMLPARSEFAILED);
        }
        EXPECT_TRUE(media::PathGeometry::Parse(u"M0,0 L1,1 Z").Figures().GetAt(0).IsClosed());
        // In order: no opening move, half a coordinate pair, an unknown command, a fill rule other
        // than 0 or 1, a letter in place of a number, and numbers with no command.
        for (const char16_t* bad : {u"L 1,1", u"M 0", u"M 0,0 X 1,1", u"F2 M0,0", u"M 0,0 L 1,x", u"0,0"}) {
            try {
                media::PathGeometry::Parse(bad);
                ADD_FAILURE() << "read " << ::xaml::to_string(bad);
            } catch (const hresult_error& e) {
                EXPECT_EQ(e.code(), E_INVALIDARG) << ::xaml::to_string(bad);
            }
        }
    });
}

TEST(XamlGraphics, APathFillsItsGeometryThroughTheGeometrysTransform) {
    run([] {
        driver::Driver d(200, 100);
        shapes::Path path;
        auto geometry = media::PathGeometry::Parse(u"M 0,0 H 20 V 10 H 0 Z");
        media::ScaleTransform twice;
        twice.ScaleX(2);
        twice.ScaleY(2);
        geometry.Transform(twice);
        path.Data(geometry);
        path.Fill(paint(kRed));
        d.root().Children().Append(placed(path, 10, 10));
        Client c = capture(d);
        // The geometry's own transform counts in layout: 20 by 10 scaled by 2 asks for 40 by 20. A
        // render transform, by contrast, leaves layout alone.
        EXPECT_EQ(path.DesiredSize(), (::xaml::Windows::Foundation::Size{40, 20}));
        // At (10, 10) the shape covers x 10 to 50 and y 10 to 30. These probes lie just inside two
        // opposite corners, and the next ones just outside three edges.
        for (auto [x, y] : {std::pair{11, 11}, {48, 28}}) EXPECT_EQ(c.at(x, y), kRed);
        for (auto [x, y] : {std::pair{9, 20}, {51, 20}, {30, 31}}) EXPECT_EQ(c.at(x, y), kBackdrop);

        // A figure edited in place shows on the next frame.
        auto line = geometry.Figures().GetAt(0).Segments().GetAt(0).as<media::LineSegment>();
        // This moves the top right corner from (20, 0) to (40, 0), which the scale and offset put
        // at x 90. Pixel (80, 12), outside the first shape, now falls inside the slanted edge.
        line.Point({40, 0});
        c = capture(d);
        EXPECT_EQ(c.at(80, 12), kRed);
    });
}

TEST(XamlGraphics, AShownGeometryEditedThroughAnyOfItsPartsShowsTheEdit) {
    // A 20 by 10 box at (10, 10) is shown first; each edit then must show at
    // the pixel, though its paths were built for the first picture.
    struct Row {
        const char* name;
        std::function<void(media::PathGeometry&)> edit;
        int x, y;
        std::uint32_t expected;
    };
    // Builds a 10 by 10 box completely before handing it over. Three lines are enough, as closing
    // the figure supplies the fourth side.
    const auto box_figure = [](double x, double y) {
        media::PathFigure f;
        f.StartPoint({float(x), float(y)});
        for (auto [px, py] : {std::pair{x + 10, y}, {x + 10, y + 10}, {x, y + 10}}) {
            media::LineSegment l;
            l.Point({float(px), float(py)});
            f.Segments().Append(l);
        }
        f.IsClosed(true);
        return f;
    };
    const Row rows[] = {
        {"a figure made and then put in", [&](auto& g) { g.Figures().Append(box_figure(40, 0)); }, 55, 15, kRed},
        {"a figure put in and then made",
         [&](auto& g) {
             media::PathFigure f;
             // The figure joins the geometry while empty, so each later change has to reach the
             // shown Path through the figure and its segment list. Probe (55, 15) is (45, 5) in
             // the geometry, inside the new box.
             g.Figures().Append(f);
             f.StartPoint({40, 0});
             for (auto [px, py] : {std::pair{50, 0}, {50, 10}, {40, 10}}) {
                 media::LineSegment l;
                 // The segment is likewise added before its point is set, so the change comes from
                 // a segment already in the list.
                 f.Segments().Append(l);
                 l.Point({float(px), float(py)});
             }
         },
         55, 15, kRed},
        {"a shown segment moved after another geometry was made",
         [](auto& g) {
             (void)media::PathGeometry::Parse(u"M0,0 H5 V5 Z");
             // With the corner at (40, 0), the right edge at y 3 lies at x 34. Probe (38, 13) is
             // (28, 3) in the geometry: outside the 20 wide box before the edit, inside the shape
             // after it.
             g.Figures().GetAt(0).Segments().GetAt(0).template as<media::LineSegment>().Point({40, 0});
         },
         38, 13, kRed},
        {"a segment replaced through a list kept past its figure's handle",
         [](auto& g) {
             // The figure's handle is a temporary that ends with this statement. The list must
             // still lead changes back to the geometry without it.
             auto segments = g.Figures().GetAt(0).Segments();
             media::LineSegment l;
             l.Point({40, 0});
             segments.SetAt(0, l);
         },
         38, 13, kRed},
        {"a shown figure no longer filled", [](auto& g) { g.Figures().GetAt(0).IsFilled(false); }, 20, 15, kBackdrop},
        {"a shown figure taken out", [](auto& g) { g.Figures().RemoveAt(0); }, 20, 15, kBackdrop},
    };
    // Each row gets its own run, driver and geometry, so no edit carries over into the next case.
    for (const Row& row : rows)
        run([&] {
            driver::Driver d(200, 100);
            shapes::Path path;
            auto geometry = media::PathGeometry::Parse(u"M 0,0 H 20 V 10 H 0 Z");
            path.Data(geometry);
            path.Fill(paint(kRed));
            d.root().Children().Append(placed(path, 10, 10));
            Client c = capture(d);
            // The capture before the edit makes the picture get built from the unedited geometry.
            // Without it, the edit could be picked up by a first build and would prove nothing
            // about updates.
            ASSERT_EQ(c.at(20, 15), kRed) << row.name;
            row.edit(geometry);
            c = capture(d);
            EXPECT_EQ(c.at(row.x, row.y), row.expected) << row.name;
        });
}

TEST(XamlGraphics, AViewboxScalesItsChildUniformlyAndCentresIt) {
    run([] {
        driver::Driver d(200, 100);
        muxc::Canvas icon;
        icon.Width(10);
        icon.Height(10);
        shapes::Rectangle square;
        square.Width(10);
        square.Height(10);
        square.Fill(paint(kBlue));
        icon.Children().Append(square);
        muxc::Viewbox box;
        box.Width(100);
        box.Height(50);
        box.Child(icon);
        d.root().Children().Append(placed(box, 0, 0));
        Client c = capture(d);
        // Scaled by 5 into 50 by 50, centred across 100: x 25 to 75.
        EXPECT_EQ(icon.ActualWidth(), 10);
        // The uniform scale is the smaller of 100 / 10 and 50 / 10, so 5. The probes sit inside
        // opposite corners of the 50 by 50 result, and the next pair in the empty bands beside it.
        for (auto [x, y] : {std::pair{26, 1}, {73, 48}}) EXPECT_EQ(c.at(x, y), kBlue);
        for (auto [x, y] : {std::pair{23, 25}, {77, 25}}) EXPECT_EQ(c.at(x, y), kBackdrop);

        // Fill scales each axis by itself, 10 across and 5 down, so the bands that were empty are
        // now covered.
        box.Stretch(media::Stretch::Fill);
        c = capture(d);
        for (auto [x, y] : {std::pair{1, 1}, {98, 48}}) EXPECT_EQ(c.at(x, y), kBlue);
    });
}

TEST(XamlGraphics, AnImageShowsItsBitmapFromAFileOrAStreamAndNothingForBadData) {
    yat::testing::TempDir dir("xaml-image");
    auto file = png_file(dir, "red.png", 30, 20, kRed);
    run([&] {
        driver::Driver d(200, 100);
        imaging::BitmapImage from_file(Uri(file_uri(file)));
        // The size is read with no pump or frame before it, so the file must be decoded by the
        // time it is asked for.
        EXPECT_EQ(from_file.PixelWidth(), 30);
        EXPECT_EQ(from_file.PixelHeight(), 20);
        muxc::Image image;
        image.Source(from_file);
        d.root().Children().Append(placed(image, 10, 10));

        // The same picture through a stream, as bytes written with a DataWriter.
        auto bytes = gfx::encode_png(gfx::load_image(file).value()).value();
        ::xaml::Windows::Storage::Streams::InMemoryRandomAccessStream stream;
        ::xaml::Windows::Storage::Streams::DataWriter writer(stream);
        writer.WriteBytes(bytes);
        // The store's result is taken at once, so unlike a reader's load it must be complete on
        // return.
        EXPECT_EQ(writer.StoreAsync().GetResults(), bytes.size());
        writer.DetachStream();
        // Storing leaves the position after the last byte, so it goes back to the start for the
        // bitmap to read the picture.
        stream.Seek(0);
        imaging::BitmapImage from_stream;
        from_stream.SetSource(stream);
        muxc::Image second;
        second.Source(from_stream);
        second.Width(60);
        second.Height(20);  // Uniform: 30 by 20 centred in 60 by 20
        d.root().Children().Append(placed(second, 100, 10));

        Client c = capture(d);
        EXPECT_EQ(image.DesiredSize(), (::xaml::Windows::Foundation::Size{30, 20}));
        // The second image starts at x 100 with 15 spare on each side, so its picture spans x 115
        // to 145: 116 and 143 are inside, 113 and 146 outside.
        for (auto [x, y] : {std::pair{11, 11}, {38, 28}, {116, 11}, {143, 28}}) EXPECT_EQ(c.at(x, y), kRed);
        for (auto [x, y] : {std::pair{41, 20}, {113, 20}, {146, 20}}) EXPECT_EQ(c.at(x, y), kBackdrop);

        // Undecodable bytes and unreachable addresses leave the bitmap empty.
        stream.Seek(0);
        ::xaml::Windows::Storage::Streams::DataWriter garbage(stream);
        // The first four bytes match the PNG signature and the fifth does not, so the data looks
        // like a PNG at first but cannot be decoded.
        std::uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
        garbage.WriteBytes(junk);
        garbage.StoreAsync();
        stream.Seek(0);
        // The bitmap already held a 30 wide picture, so a width of 0 shows that a failed decode
        // clears the earlier one.
        from_stream.SetSource(stream);
        EXPECT_EQ(from_stream.PixelWidth(), 0);
        // Markup names the picture by its address.
        auto read = mux::Markup::XamlReader::Load(
                        ::xaml::to_hstring("<Image xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
                                           "Source=\"" + ::xaml::to_string(file_uri(file).str()) + "\"/>"))
                        .as<muxc::Image>();
        EXPECT_EQ(read.Source().as<imaging::BitmapSource>().PixelWidth(), 30);
        // The .invalid domain is reserved and never resolves. Building the bitmap must not throw;
        // it only stays empty.
        imaging::BitmapImage web(Uri(u"https://example.invalid/a.png"));
        EXPECT_EQ(web.PixelWidth(), 0);
        image.Source(web);
        c = capture(d);
        // Both pixels were red in the first capture. The first image got a new source, while the
        // second kept its bitmap, whose contents were cleared.
        EXPECT_EQ(c.at(20, 20), kBackdrop);
        EXPECT_EQ(c.at(116, 11), kBackdrop);
        try {
            // The constructor has to throw here, before the failure line below is reached.
            Uri(u"no scheme");
            ADD_FAILURE() << "a relative URI was taken";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), E_INVALIDARG);
        }
    });
}

TEST(XamlGraphics, IconsPaintInTheirInheritedForeground) {
    yat::testing::TempDir dir("xaml-icon");
    // The mask is black so that blue where the bitmap stands can come only from the foreground,
    // not from the file.
    auto file = png_file(dir, "mask.png", 12, 12, 0xFF000000);
    run([&] {
        driver::Driver d(200, 100);
        muxc::ContentControl holder;  // the foreground comes from here
        holder.Foreground(paint(kBlue));
        muxc::StackPanel row;
        row.Orientation(muxc::Orientation::Horizontal);
        muxc::FontIcon glyph;
        glyph.Glyph(u"\uE721");
        muxc::SymbolIcon symbol(muxc::Symbol::Find);
        muxc::PathIcon shape;
        shape.Data(media::PathGeometry::Parse(u"M0,0 H12 V12 H0 Z"));
        muxc::BitmapIcon bitmap;
        bitmap.UriSource(Uri(file_uri(file)));
        // The icons have different types, so each is converted to UIElement to let one list hold
        // them.
        for (mux::UIElement e : {mux::UIElement(glyph), mux::UIElement(symbol), mux::UIElement(shape),
                                 mux::UIElement(bitmap)})
            row.Children().Append(e);
        holder.Content(row);
        d.root().Children().Append(holder);
        Client c = capture(d);
        // The widths place the icons in the row: glyph 0 to 16, symbol 16 to 36, path 36 to 48,
        // bitmap 48 to 60. The probes below rely on these numbers.
        EXPECT_EQ(glyph.DesiredSize(), (::xaml::Windows::Foundation::Size{16, 16}));
        EXPECT_EQ(symbol.DesiredSize(), (::xaml::Windows::Foundation::Size{20, 20}));
        EXPECT_EQ(shape.DesiredSize(), (::xaml::Windows::Foundation::Size{12, 12}));
        EXPECT_EQ(bitmap.DesiredSize(), (::xaml::Windows::Foundation::Size{12, 12}));
        // The glyphs' strokes in the foreground inside their cells; the path and the monochrome bitmap filled.
        auto blue_in = [&](int x0, int x1) {
            int n = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = x0; x < x1; ++x) n += c.at(x, y) == kBlue;
            return n;
        };
        EXPECT_GT(blue_in(0, 16), 0);
        EXPECT_GT(blue_in(16, 36), 0);
        EXPECT_EQ(c.at(37, 1), kBlue);
        EXPECT_EQ(c.at(49, 10), kBlue);  // centred in the row's height
        EXPECT_EQ(c.at(1, 1), kBackdrop);  // a symbol's ink, not a filled square

        bitmap.ShowAsMonochrome(false);
        c = capture(d);
        // Without the monochrome treatment the picture's own black shows at the pixel that was
        // blue before.
        EXPECT_EQ(c.at(49, 10), 0xFF000000u);
    });
}

// A packaged picture: "ms-appx:///images/..." is a file under the executable's folder.
TEST(XamlGraphics, ABitmapIconReadsPackagedPicturesBesideTheExecutable) {
    auto folder = yat::spec::executable_dir().value() / "images";
    std::filesystem::create_directories(folder);
    std::string name = "xaml-icon-" + std::to_string(::getpid()) + ".png";
    // Deletes the picture on every way out, including a failed ASSERT, which returns early. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    struct Remove {
        std::filesystem::path file;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    } remove{folder / name};
    gfx::Surface s(6, 4);
    std::ranges::fill(s.pixels(), gfx::premultiplied(gfx::Color::from_argb(kRed)));
    ASSERT_TRUE(gfx::write_png(s, remove.file));
    run([&] {
        muxc::BitmapIcon icon;
        icon.UriSource(Uri(::xaml::to_hstring("ms-appx:///images/" + name)));
        // Measuring alone must load the picture, as there is no driver or frame here. The desired
        // size is then its 6 by 4 pixels.
        icon.Measure({100, 100});
        EXPECT_EQ(icon.DesiredSize(), (::xaml::Windows::Foundation::Size{6, 4}));
        icon.UriSource(Uri(u"ms-appx:///images/../../outside.png"));  // out of the package: nothing
        icon.Measure({100, 100});
        // The icon measured 6 by 4 just before, so zero also shows that changing the address drops
        // the earlier picture.
        EXPECT_EQ(icon.DesiredSize(), (::xaml::Windows::Foundation::Size{0, 0}));
    });
}

TEST(XamlGraphics, RenderTransformsMoveThePictureAboutTheirOriginAndClipsCut) {
    run([] {
        driver::Driver d(200, 100);
        shapes::Rectangle r;
        r.Width(40);
        r.Height(20);
        r.Fill(paint(kRed));
        media::TranslateTransform move;
        move.X(100);
        r.RenderTransform(move);
        d.root().Children().Append(placed(r, 10, 10));
        Client c = capture(d);
        // The box at x 10 to 50 is drawn at 110 to 150, and its old place must be bare.
        EXPECT_EQ(c.at(111, 11), kRed);
        EXPECT_EQ(c.at(11, 11), kBackdrop);
        EXPECT_EQ(r.ActualWidth(), 40);  // layout does not see it

        move.X(0);
        media::CompositeTransform spin;
        spin.Rotation(90);
        r.RenderTransform(spin);
        r.RenderTransformOrigin({0.5, 0.5});  // about the centre (30, 20): now 20 wide, 40 tall
        c = capture(d);
        // Turned about (30, 20), the box covers x 20 to 40 and y 0 to 40. These two pixels lie
        // above and below the unturned box, and (11, 20) lies where only the unturned box reached.
        EXPECT_EQ(c.at(21, 1), kRed);
        EXPECT_EQ(c.at(38, 38), kRed);
        EXPECT_EQ(c.at(11, 20), kBackdrop);

        media::RectangleGeometry clip;
        clip.Rect({0, 0, 20, 20});
        // The turn is removed first, so the clip is judged on the plain box at x 10 to 50.
        r.RenderTransform(nullptr);
        r.Clip(clip);
        c = capture(d);
        // The clip is in the element's own coordinates, so 0 to 20 becomes 10 to 30 on screen.
        // Both probes are inside the unclipped box, and only the one at x 31 is cut.
        EXPECT_EQ(c.at(28, 28), kRed);
        EXPECT_EQ(c.at(31, 20), kBackdrop);

        // The transform by itself turns about (0, 0), since RenderTransformOrigin belongs to the
        // element. With y pointing down, 90 degrees takes (1, 0) to (0, 1), and the tolerance
        // allows for rounding in the sine and cosine.
        Point turned = spin.TransformPoint({1, 0});
        EXPECT_NEAR(turned.X, 0, 1e-6);
        EXPECT_NEAR(turned.Y, 1, 1e-6);
    });
}

}  // namespace
}  // namespace xaml_tests
