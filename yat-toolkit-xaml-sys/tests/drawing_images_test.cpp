// Image elements: sources, content replacement and tints.
#include <cstdio>
#include <filesystem>

#include "capture_support.hpp"
#include "drawing/image_view.hpp"
#include "surfaces_support.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;
namespace driver = ::yat::platform::xaml::testing;
namespace gfx = yat::platform::gfx;
using xaml_tests::run;

// The square covers the whole 24 by 24 view, so the place and size of the scaled content show
// directly how a fit mode treats the picture.
constexpr const char* square_icon = "V 24 24\nP #FF000000 0 none 0\tM 0 0 L 24 0 L 24 24 L 0 24 Z";

std::vector<std::uint8_t> png_of(std::uint32_t pixel, int w = 4, int h = 4) {
    gfx::Surface s(w, h);
    for (auto& p : s.pixels()) p = pixel;
    return *gfx::encode_png(s);
}

// The picture is the first child of the handle's Canvas. Updates can put a different child there,
// so the tests ask again after a change instead of keeping the element.
mux::UIElement content_of(void* handle) {
    auto container = surfaces_tests::element<muxc::Canvas>(handle);
    return container && container.Children().Size() > 0 ? container.Children().GetAt(0) : nullptr;
}

// Returns -1 when the content is no Image or its source is no bitmap, which differs from 0, the
// width of a bitmap source that failed to decode.
int picture_width(void* handle) {
    auto image = content_of(handle).try_as<muxc::Image>();
    auto bitmap = image ? image.Source().try_as<media::Imaging::BitmapSource>() : nullptr;
    return bitmap ? bitmap.PixelWidth() : -1;
}

TEST(DrawingImages, SourcesMakeElementsEvenWhenNothingShows) {
    run([] {
        constexpr std::uint64_t key = 0x1A1;
        void* early = yat_xaml_image_create(key, 0);
        EXPECT_EQ(picture_width(early), -1) << "an absent key gives an empty Image";
        ASSERT_TRUE(content_of(early).try_as<muxc::Image>());
        auto bytes = png_of(0xFF00FF00, 6, 3);
        // Storing and showing are separate steps: the cached picture reaches this element when
        // update_source names its key.
        ASSERT_EQ(yat_xaml_image_cache_put(key, bytes.data(), static_cast<std::int32_t>(bytes.size())), 1);
        EXPECT_EQ(picture_width(early), -1) << "storing a key updates no element";
        yat_xaml_image_update_source(early, key + 1);
        EXPECT_EQ(picture_width(early), -1) << "an absent key leaves the element as it was";
        yat_xaml_image_update_source(early, key);
        EXPECT_EQ(picture_width(early), 6);

        void* from_bytes = yat_xaml_image_create_from_bytes(bytes.data(), static_cast<std::int32_t>(bytes.size()), 1);
        EXPECT_EQ(picture_width(from_bytes), 6);
        EXPECT_EQ(content_of(from_bytes).as<muxc::Image>().Stretch(), media::Stretch::UniformToFill);

        // The process id in the name keeps test processes running at the same time from sharing a
        // file.
        auto file = std::filesystem::temp_directory_path() / ("drawing_images_" + std::to_string(::getpid()) + ".png");
        {
            std::FILE* f = std::fopen(file.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        void* loaded = yat_xaml_image_load(file.c_str(), 2);
        EXPECT_EQ(picture_width(loaded), 6);
        void* capitals = yat_xaml_image_load("HTTP://example.invalid/a.png", 0);
        EXPECT_EQ(picture_width(capitals), -1) << "a capital scheme is a file path, and no such file exists";
        // Only the URI given to the source is checked, so the test needs no server to answer.
        void* web = yat_xaml_image_load("http://127.0.0.1:9/a.png", 0);
        auto web_source = content_of(web).as<muxc::Image>().Source().try_as<media::Imaging::BitmapImage>();
        ASSERT_TRUE(web_source);
        EXPECT_EQ(::xaml::to_string(web_source.UriSource().AbsoluteUri().str()), "http://127.0.0.1:9/a.png");
        std::filesystem::remove(file);

        EXPECT_EQ(yat_xaml_image_from_asset("plus.png", 0, 0xFF112233, 0), nullptr) << "tint mode 0";
        EXPECT_EQ(yat_xaml_image_from_asset("", 0, 0xFF112233, 1), nullptr);
        void* themed_asset = yat_xaml_image_from_asset("plus.png", 0, 0xFF112233, 2);
        auto icon = content_of(themed_asset).as<muxc::BitmapIcon>();
        EXPECT_TRUE(icon.ShowAsMonochrome());
        // The local value is read, not Foreground itself, which would return an effective value
        // even when nothing was set. Mode 2 must leave it unset although a tint was passed.
        EXPECT_EQ(icon.ReadLocalValue(muxc::IconElement::ForegroundProperty()), mux::DependencyProperty::UnsetValue())
            << "the themed foreground is inherited";

        EXPECT_EQ(yat_xaml_vector_image("V 0 0", 0, 0, 0), nullptr);
        for (void* h : {early, from_bytes, loaded, capitals, web, themed_asset}) yat_xaml_destroy(h);
        yat_xaml_image_release(key);
    });
}

TEST(DrawingImages, VectorImagesFitTheirBoxAndKeepContentOnBadText) {
    run([] {
        driver::Driver d(200, 200);
        struct Case {
            int fit;
            xaml_tests::Slot slot;
        };
        // The slot is left, top, width and height for a square picture in a 100 by 50 box. Fit 0
        // limits it to the height, 50 by 50, and centres it at (100 - 50) / 2 = 25. Fit 1 covers
        // the box with 100 by 100, centred at (50 - 100) / 2 = -25. Fit 2 stretches it to 100 by
        // 50.
        for (Case c : {Case{0, {25, 0, 50, 50}}, Case{1, {0, -25, 100, 100}}, Case{2, {0, 0, 100, 50}}}) {
            void* handle = yat_xaml_vector_image(square_icon, c.fit, 0, 0);
            auto container = surfaces_tests::element<muxc::Canvas>(handle);
            container.Width(100);
            container.Height(50);
            d.root().Children().Append(container);
            d.frame();
            auto child = content_of(handle).as<mux::FrameworkElement>();
            xaml_tests::Slot placed(muxc::Canvas::GetLeft(child), muxc::Canvas::GetTop(child), child.Width(),
                                    child.Height());
            EXPECT_EQ(placed, c.slot) << "fit " << c.fit;
            // The size line and the head are valid here; the path data X is what makes the text
            // unusable.
            yat_xaml_image_update_vector_icon(handle, "V 24 24\nP #FF000000 0 none 0\tX");
            EXPECT_TRUE(content_of(handle).try_as<muxc::Viewbox>()) << "bad text keeps the picture";
            d.root().Children().Clear();
            yat_xaml_destroy(handle);
        }
    });
}

TEST(DrawingImages, TintsFollowTheModeTheElementWasMadeIn) {
    run([] {
        auto bytes = png_of(0x80FFFFFF);
        void* bitmap = yat_xaml_image_create_from_bytes(bytes.data(), static_cast<std::int32_t>(bytes.size()), 2);
        void* vector = yat_xaml_vector_image(square_icon, 0, 0xFF0000FF, 3);
        void* own = yat_xaml_vector_image(square_icon, 0, 0, 0);
        // Follows the vector content down, Viewbox then Canvas then first Path, and returns an
        // all-zero colour when the fill is no solid brush.
        auto fill_of = [](void* handle) {
            auto path = content_of(handle).as<muxc::Viewbox>().Child().as<muxc::Canvas>().Children().GetAt(0)
                            .as<mux::Shapes::Path>();
            auto brush = path.Fill().try_as<media::SolidColorBrush>();
            return brush ? brush.Color() : ::xaml::Windows::UI::Color{};
        };
        EXPECT_EQ(fill_of(vector), xaml_tests::argb(0xFF0000FF));

        // A tinted-themed element follows a new tint, and falls back to themed when it is removed.
        yat_xaml_image_set_tint(vector, 0xFF00FF00);
        EXPECT_EQ(fill_of(vector), xaml_tests::argb(0xFF00FF00));
        yat_xaml_image_apply_tint(vector, 0xFFFF0000, 0);
        // The element was made in mode 3, so taking the tint away leads to mode 2 and not to 0.
        // The colour passed along is still stored, which the next check relies on.
        EXPECT_EQ(yat::xaml::image_view_record(vector)->tint_mode, 2);
        yat_xaml_image_set_tint(vector, 0xFF123456);
        EXPECT_EQ(yat::xaml::image_view_record(vector)->tint, 0xFFFF0000u) << "mode 2 keeps even the stored tint";
        yat_xaml_image_set_tint(own, 0xFF123456);
        EXPECT_EQ(yat::xaml::image_view_record(own)->tint, 0u) << "mode 0 too";
        EXPECT_EQ(fill_of(own), xaml_tests::argb(0xFF000000));

        // A tinted bitmap: every pixel in the tint's colour, alpha times the tint's.
        driver::Driver d(20, 20);
        auto container = surfaces_tests::element<muxc::Canvas>(bitmap);
        container.Width(4);
        container.Height(4);
        d.root().Children().Append(container);
        yat_xaml_image_apply_tint(bitmap, 0xFFFF0000, 1);
        EXPECT_EQ(yat::xaml::image_view_record(bitmap)->tint_mode, 1);
        auto shot = xaml_tests::capture(d);
        // The picture's alpha 0x80 is multiplied by the opaque tint and stays 0x80. With a
        // backdrop of 243 in each channel, red is 128 + 243 * 127 / 255 = 249 (F9), and green and
        // blue are 243 * 127 / 255 = 121 (79).
        std::uint32_t half_red_on_backdrop = 0xFFF97979;
        EXPECT_EQ(shot.at(1, 1), half_red_on_backdrop) << std::hex << shot.at(1, 1);
        yat_xaml_image_apply_tint(bitmap, 0, 0);
        EXPECT_EQ(yat::xaml::image_view_record(bitmap)->tint_mode, 0) << "not made themed: own colours";
        // Half-transparent white over the same backdrop gives 249 in each colour channel, so green
        // and blue return from 79 to F9 once the tint is gone.
        EXPECT_EQ(xaml_tests::capture(d).at(1, 1), 0xFFF9F9F9u) << std::hex << xaml_tests::capture(d).at(1, 1);

        // Bytes replace vector content and its text, so a tint recolours the bitmap.
        yat_xaml_image_update_bytes(vector, bytes.data(), static_cast<std::int32_t>(bytes.size()));
        EXPECT_TRUE(yat::xaml::image_view_record(vector)->icon_text.empty());
        EXPECT_TRUE(content_of(vector).try_as<muxc::Image>());
        const std::uint8_t junk[] = {1, 2, 3};
        yat_xaml_image_update_bytes(vector, junk, 3);
        // Undecodable bytes still replace the content, unlike bad icon text, which keeps the
        // picture.
        EXPECT_EQ(picture_width(vector), 0) << "the picture fails as the platform decodes it: an empty image";

        d.root().Children().Clear();
        for (void* h : {bitmap, vector, own}) yat_xaml_destroy(h);
    });
}

}  // namespace
