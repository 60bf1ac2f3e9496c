// Gradient and image brushes, typography, pixel image sources and a
// TextBlock's baseline, as the shim's surfaces and labels read them back.
#include "xaml_fixture.hpp"
#include "yat/platform/xaml/brushes.hpp"
#include "yat/platform/xaml/documents.hpp"

namespace xaml_tests {
namespace {

namespace win2d = ::xaml::Microsoft::Graphics::Canvas::UI::Xaml;
namespace docs = ::xaml::Microsoft::UI::Xaml::Documents;

TEST(XamlBrushes, GradientStopsKeepTheirOrderAndValues) {
    run([] {
        media::LinearGradientBrush brush;
        EXPECT_EQ(brush.MappingMode(), media::BrushMappingMode::RelativeToBoundingBox);
        for (double offset : {0.0, 0.25, 1.0}) {
            media::GradientStop stop;
            stop.Offset(offset);
            // The blue channel carries the offset times 100, giving 0, 25 and 100, so a colour
            // read back also tells which stop it belongs to.
            stop.Color({0xFF, 1, 2, static_cast<std::uint8_t>(offset * 100)});
            brush.GradientStops().Append(stop);
        }
        ASSERT_EQ(brush.GradientStops().Size(), 3u);
        EXPECT_EQ(brush.GradientStops().GetAt(1).Offset(), 0.25);
        EXPECT_EQ(brush.GradientStops().GetAt(2).Color().B, 100);
        // Held as the base type, the brush is still told apart by what it really is: try_as finds
        // GradientBrush and gives null for SolidColorBrush.
        media::Brush as_brush = brush;
        EXPECT_TRUE(as_brush.try_as<media::GradientBrush>());
        EXPECT_FALSE(as_brush.try_as<media::SolidColorBrush>());
    });
}

TEST(XamlBrushes, WritesFailWhenArmed) {
    run([] {
        media::RadialGradientBrush brush;
        // The arming is spent by one call: the first write throws and the same write right after
        // it succeeds.
        driver::fail_next("RadialGradientBrush.RadiusX");
        EXPECT_THROW(brush.RadiusX(2), hresult_error);
        brush.RadiusX(2);
        EXPECT_EQ(brush.RadiusX(), 2);
        muxc::TextBlock text;
        driver::fail_next("Typography.Capitals");
        EXPECT_THROW(docs::Typography::SetCapitals(text, mux::FontCapitals::SmallCaps), hresult_error);
        // The refused write must leave the property at its default.
        EXPECT_EQ(docs::Typography::GetCapitals(text), mux::FontCapitals::Normal);
    });
}

TEST(XamlBrushes, ACanvasImageSourceTakesExactlyOneColourPerPixel) {
    run([] {
        EXPECT_THROW(win2d::CanvasImageSource(0, 4, 96), hresult_error);
        // The size counts pixels whatever the DPI: 2 by 3 at 192 still makes 6 colours, so a list
        // of 5 is refused.
        win2d::CanvasImageSource image(2, 3, 192);
        EXPECT_EQ(image.GetPixelColors().size(), 6u);
        EXPECT_THROW(image.SetPixelColors(std::vector<::xaml::Windows::UI::Color>(5)), hresult_error);
        std::vector<::xaml::Windows::UI::Color> red(6, {0xFF, 0xFF, 0, 0});
        image.SetPixelColors(red);
        EXPECT_EQ(image.GetPixelColors(), red);
        media::ImageBrush brush;
        brush.ImageSource(image);
        EXPECT_EQ(brush.ImageSource(), image);
        EXPECT_EQ(brush.Stretch(), media::Stretch::Fill);
    });
}

TEST(XamlBrushes, BaselineIsThePaddingAndTheFontAscent) {
    run([] {
        muxc::TextBlock text;
        EXPECT_DOUBLE_EQ(text.BaselineOffset(), 1901 * kSansUnit);
        text.Padding({0, 5, 0, 0});
        text.FontSize(28);
        // The top padding of 5 is added unscaled, while the ascent doubles because 28 is twice the
        // default font size of 14.
        EXPECT_DOUBLE_EQ(text.BaselineOffset(), 5 + 2 * 1901 * kSansUnit);
        EXPECT_EQ(text.LineStackingStrategy(), mux::LineStackingStrategy::MaxHeight);
    });
}

}  // namespace
}  // namespace xaml_tests
