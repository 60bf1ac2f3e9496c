// Brushes beyond the solid one, the typography a TextBlock's text may carry,
// and an image source filled with pixels: what containers' surfaces and
// labels' runs set and read back.
//
// Gradient and image brushes are recorded, not painted: the renderer paints
// solid brushes only, so a surface showing a gradient paints nothing behind
// its content. Typography is kept per element (a TextBlock or a Run) for the
// code and tests that read it; text metrics ignore it.
// The trap: a GradientStop lives in one brush's stops; sharing one between two
// brushes shares its changes.
#pragma once

#include <vector>

#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace xaml::Microsoft::UI::Xaml {
enum class FontCapitals : std::int32_t { Normal = 0, AllSmallCaps = 1, SmallCaps = 2, AllPetiteCaps = 3, PetiteCaps = 4 };
enum class FontNumeralStyle : std::int32_t { Normal = 0, Lining = 1, OldStyle = 2 };
enum class FontNumeralAlignment : std::int32_t { Normal = 0, Proportional = 1, Tabular = 2 };
}  // namespace xaml::Microsoft::UI::Xaml

namespace xaml::Microsoft::UI::Xaml::Documents {
// Attached to a TextBlock or a text element; Normal until set.
class Typography {
public:
    static FontCapitals GetCapitals(const DependencyObject& element);
    static void SetCapitals(const DependencyObject& element, FontCapitals value);
    static FontNumeralStyle GetNumeralStyle(const DependencyObject& element);
    static void SetNumeralStyle(const DependencyObject& element, FontNumeralStyle value);
    static FontNumeralAlignment GetNumeralAlignment(const DependencyObject& element);
    static void SetNumeralAlignment(const DependencyObject& element, FontNumeralAlignment value);
};
}  // namespace xaml::Microsoft::UI::Xaml::Documents

namespace xaml::Microsoft::UI::Xaml::Media {

enum class BrushMappingMode : std::int32_t { Absolute = 0, RelativeToBoundingBox = 1 };

class GradientStop : public DependencyObject {
    YAT_XAML_HANDLE(GradientStop, DependencyObject)
    GradientStop();
    double Offset() const;
    void Offset(double value) const;
    Windows::UI::Color Color() const;
    void Color(const Windows::UI::Color& value) const;
};

class GradientBrush : public Brush {
    YAT_XAML_HANDLE(GradientBrush, Brush)
    Windows::Foundation::Collections::IVector<GradientStop> GradientStops() const;
    BrushMappingMode MappingMode() const;  // RelativeToBoundingBox until set
    void MappingMode(BrushMappingMode value) const;
};

class LinearGradientBrush : public GradientBrush {
    YAT_XAML_HANDLE(LinearGradientBrush, GradientBrush)
    LinearGradientBrush();
    Point StartPoint() const;
    void StartPoint(const Point& value) const;
    Point EndPoint() const;
    void EndPoint(const Point& value) const;
};

class RadialGradientBrush : public GradientBrush {
    YAT_XAML_HANDLE(RadialGradientBrush, GradientBrush)
    RadialGradientBrush();
    Point Center() const;
    void Center(const Point& value) const;
    Point GradientOrigin() const;
    void GradientOrigin(const Point& value) const;
    double RadiusX() const;
    void RadiusX(double value) const;
    double RadiusY() const;
    void RadiusY(double value) const;
};

class ImageBrush : public Brush {
    YAT_XAML_HANDLE(ImageBrush, Brush)
    ImageBrush();
    Media::ImageSource ImageSource() const;
    void ImageSource(const Media::ImageSource& value) const;
    Media::Stretch Stretch() const;  // Fill until set
    void Stretch(Media::Stretch value) const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Media

namespace xaml::Microsoft::Graphics::Canvas::UI::Xaml {
// An image of a fixed pixel size at a given dots per inch, its pixels written
// whole by the code that draws it (transparent until then), row by row.
class CanvasImageSource : public ::xaml::Microsoft::UI::Xaml::Media::ImageSource {
    YAT_XAML_HANDLE(CanvasImageSource, ::xaml::Microsoft::UI::Xaml::Media::ImageSource)
    // E_INVALIDARG for a size below 1 x 1 or a dpi not above 0.
    CanvasImageSource(std::int32_t width, std::int32_t height, float dpi);
    std::int32_t PixelWidth() const;
    std::int32_t PixelHeight() const;
    float Dpi() const;
    std::vector<Windows::UI::Color> GetPixelColors() const;
    // E_INVALIDARG unless there is exactly one colour per pixel.
    void SetPixelColors(const std::vector<Windows::UI::Color>& colors) const;
};
}  // namespace xaml::Microsoft::Graphics::Canvas::UI::Xaml
