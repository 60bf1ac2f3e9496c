// Gradient and image brushes, typography, a pixel image source and the
// TextBlock's line stacking and baseline: recorded for reading back.
#include "yat/platform/xaml/brushes.hpp"

#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "yat/platform/gfx/text.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace media = Microsoft::UI::Xaml::Media;
namespace win2d = Microsoft::Graphics::Canvas::UI::Xaml;
using namespace impl;

// Both gradient classes derive from GradientBrush, so GradientStops and MappingMode, defined once
// on that base below, serve the linear and the radial brush out of the same record.
YAT_XAML_CLASS_RECORD(media::GradientStop, mux::DependencyObject, "GradientStop")
YAT_XAML_CLASS_RECORD(media::GradientBrush, media::Brush, "GradientBrush")
YAT_XAML_CLASS_RECORD(media::LinearGradientBrush, media::GradientBrush, "LinearGradientBrush")
YAT_XAML_CLASS_RECORD(media::RadialGradientBrush, media::GradientBrush, "RadialGradientBrush")
YAT_XAML_CLASS_RECORD(media::ImageBrush, media::Brush, "ImageBrush")
YAT_XAML_CLASS_RECORD(win2d::CanvasImageSource, media::ImageSource, "CanvasImageSource")

namespace {

// One record serves the brushes and the stop: each uses the fields it has.
struct BrushData {
    // Offset and colour are the stop's, the fields after them the brushes'. The setters store what
    // they are given: an offset of 1.5 is kept and read back as 1.5.
    double offset = 0;
    Windows::UI::Color color{};
    // Null until GradientStops() is first called; that getter makes the list.
    Windows::Foundation::Collections::IVector<media::GradientStop> stops{nullptr};
    media::BrushMappingMode mapping = media::BrushMappingMode::RelativeToBoundingBox;
    // With the default mapping these are fractions of the painted box: a new linear brush runs
    // from the top left corner to the bottom right, a new radial one sits in the middle with radii
    // of half the box.
    Windows::Foundation::Point start{}, end{1, 1}, centre{0.5f, 0.5f}, origin{0.5f, 0.5f};
    double radius_x = 0.5, radius_y = 0.5;
    // Held under the base type and narrowed to ImageSource when it is read.
    IInspectable source;
    media::Stretch stretch = media::Stretch::Fill;
};

// Reads and writes go through the member's fault switch, as property writes do.
BrushData& data(const IInspectable& object, std::string_view member) {
    // The fault comes before the record is reached: if it throws, the setter's assignment never
    // runs and the old value stands. The returned reference is what setters write through, so
    // every getter and setter of a member must pass the same name.
    Node& node = self(object);
    take_member_fault(node, member);
    return state_of<BrushData>(node);
}

// Attached values kept on the element they are set on, in a record of their own. An element nobody
// set them on reads Normal for all three.
struct TypographyData {
    mux::FontCapitals capitals = mux::FontCapitals::Normal;
    mux::FontNumeralStyle numeral_style = mux::FontNumeralStyle::Normal;
    mux::FontNumeralAlignment numeral_alignment = mux::FontNumeralAlignment::Normal;
};
// Attached members belong to Typography and not to the element's class, so the fault's name is
// spelled out: the getter and the setter of Capitals both answer to "Typography.Capitals". The
// element is resolved first, the fault taken second, the record reached last.
TypographyData& typography(const mux::DependencyObject& element, std::string_view member) {
    Node& node = self(element);
    take_fault(std::string("Typography.") + std::string(member));
    return state_of<TypographyData>(node);
}

// Holds what a TextBlock has beyond its property table; the block's padding and font are read from
// that table in BaselineOffset.
struct TextBlockExtras {
    mux::LineStackingStrategy stacking = mux::LineStackingStrategy::MaxHeight;
};

// From construction on, pixels holds exactly width times height colours. SetPixelColors relies on
// that count and keeps it, and nothing here resizes an image.
struct PixelData {
    std::int32_t width = 0, height = 0;
    float dpi = 96;
    std::vector<Windows::UI::Color> pixels;
};

}  // namespace

namespace Microsoft::UI::Xaml::Documents {
FontCapitals Typography::GetCapitals(const DependencyObject& e) { return typography(e, "Capitals").capitals; }
void Typography::SetCapitals(const DependencyObject& e, FontCapitals v) { typography(e, "Capitals").capitals = v; }
FontNumeralStyle Typography::GetNumeralStyle(const DependencyObject& e) {
    return typography(e, "NumeralStyle").numeral_style;
}
void Typography::SetNumeralStyle(const DependencyObject& e, FontNumeralStyle v) {
    typography(e, "NumeralStyle").numeral_style = v;
}
FontNumeralAlignment Typography::GetNumeralAlignment(const DependencyObject& e) {
    return typography(e, "NumeralAlignment").numeral_alignment;
}
void Typography::SetNumeralAlignment(const DependencyObject& e, FontNumeralAlignment v) {
    typography(e, "NumeralAlignment").numeral_alignment = v;
}
}  // namespace Microsoft::UI::Xaml::Documents

namespace Microsoft::UI::Xaml::Media {

// Each constructor makes the node of its own most derived class and hands it up with take_node, so
// the bases adopt that node and make none themselves.
GradientStop::GradientStop() : DependencyObject(take_node, make_node(class_info())) {}
double GradientStop::Offset() const { return data(*this, "Offset").offset; }
void GradientStop::Offset(double value) const { data(*this, "Offset").offset = value; }
Windows::UI::Color GradientStop::Color() const { return data(*this, "Color").color; }
void GradientStop::Color(const Windows::UI::Color& value) const { data(*this, "Color").color = value; }

Windows::Foundation::Collections::IVector<GradientStop> GradientBrush::GradientStops() const {
    BrushData& d = data(*this, "GradientStops");
    // The first call makes the list and stores it in the record before handing it out. Later calls
    // return a handle to the same list, so stops appended through a returned handle stay with the
    // brush.
    if (!d.stops) d.stops = Windows::Foundation::Collections::IVector<GradientStop>(
                      std::make_shared<Windows::Foundation::Collections::ListStore<GradientStop>>());
    return d.stops;
}
BrushMappingMode GradientBrush::MappingMode() const { return data(*this, "MappingMode").mapping; }
void GradientBrush::MappingMode(BrushMappingMode value) const { data(*this, "MappingMode").mapping = value; }

LinearGradientBrush::LinearGradientBrush() : GradientBrush(take_node, make_node(class_info())) {}
Point LinearGradientBrush::StartPoint() const { return data(*this, "StartPoint").start; }
void LinearGradientBrush::StartPoint(const Point& value) const { data(*this, "StartPoint").start = value; }
Point LinearGradientBrush::EndPoint() const { return data(*this, "EndPoint").end; }
void LinearGradientBrush::EndPoint(const Point& value) const { data(*this, "EndPoint").end = value; }

RadialGradientBrush::RadialGradientBrush() : GradientBrush(take_node, make_node(class_info())) {}
Point RadialGradientBrush::Center() const { return data(*this, "Center").centre; }
void RadialGradientBrush::Center(const Point& value) const { data(*this, "Center").centre = value; }
Point RadialGradientBrush::GradientOrigin() const { return data(*this, "GradientOrigin").origin; }
void RadialGradientBrush::GradientOrigin(const Point& value) const { data(*this, "GradientOrigin").origin = value; }
double RadialGradientBrush::RadiusX() const { return data(*this, "RadiusX").radius_x; }
void RadialGradientBrush::RadiusX(double value) const { data(*this, "RadiusX").radius_x = value; }
double RadialGradientBrush::RadiusY() const { return data(*this, "RadiusY").radius_y; }
void RadialGradientBrush::RadiusY(double value) const { data(*this, "RadiusY").radius_y = value; }

ImageBrush::ImageBrush() : Brush(take_node, make_node(class_info())) {}
Media::ImageSource ImageBrush::ImageSource() const {
    // The setter accepts an ImageSource only, so this narrowing finds what was stored.
    return data(*this, "ImageSource").source.try_as<Media::ImageSource>();
}
void ImageBrush::ImageSource(const Media::ImageSource& value) const { data(*this, "ImageSource").source = value; }
Media::Stretch ImageBrush::Stretch() const { return data(*this, "Stretch").stretch; }
void ImageBrush::Stretch(Media::Stretch value) const { data(*this, "Stretch").stretch = value; }

}  // namespace Microsoft::UI::Xaml::Media

namespace Microsoft::UI::Xaml::Controls {
// A read takes no fault; only the write below does.
Xaml::LineStackingStrategy TextBlock::LineStackingStrategy() const {
    return state_of<TextBlockExtras>(self(*this)).stacking;
}
void TextBlock::LineStackingStrategy(Xaml::LineStackingStrategy value) const {
    Node& node = self(*this);
    take_member_fault(node, "LineStackingStrategy");
    state_of<TextBlockExtras>(node).stacking = value;
}
// Worked out anew at each call from the top padding and the ascent of the block's font: a top
// padding of 4 and an ascent of 13 give 17. It needs no finished layout, and the stacking strategy
// plays no part in it.
double TextBlock::BaselineOffset() const {
    Node& node = self(*this);
    take_member_fault(node, "BaselineOffset");
    return get_as<Thickness>(node, P_TextBlock_Padding).Top + yat::platform::gfx::line_metrics(font_of(node)).ascent;
}
}  // namespace Microsoft::UI::Xaml::Controls

namespace Microsoft::Graphics::Canvas::UI::Xaml {
CanvasImageSource::CanvasImageSource(std::int32_t width, std::int32_t height, float dpi)
    : ImageSource(take_node, make_node(class_info())) {
    // Taken before the arguments are looked at, so a set fault wins over a bad size.
    take_fault("CanvasImageSource.Create");
    // Written as !(dpi > 0) so that NaN is refused too; dpi <= 0 would let it through. Refusing
    // sizes below 1 also keeps negative numbers out of the casts to size_t below.
    if (width < 1 || height < 1 || !(dpi > 0)) throw hresult_error(E_INVALIDARG);
    PixelData& d = state_of<PixelData>(*node_);
    d.width = width;
    d.height = height;
    d.dpi = dpi;
    // Each side is widened before multiplying, since the product of two 32-bit sides can overflow
    // 32 bits. The dpi does not scale the count: 100 by 50 at 192 dpi is still 5000 pixels, all
    // starting as the default Color.
    d.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Windows::UI::Color{});
}
std::int32_t CanvasImageSource::PixelWidth() const { return state_of<PixelData>(self(*this)).width; }
std::int32_t CanvasImageSource::PixelHeight() const { return state_of<PixelData>(self(*this)).height; }
float CanvasImageSource::Dpi() const { return state_of<PixelData>(self(*this)).dpi; }
// Returns a copy: changing it leaves the image alone until it is handed back through
// SetPixelColors.
std::vector<Windows::UI::Color> CanvasImageSource::GetPixelColors() const {
    return state_of<PixelData>(self(*this)).pixels;
}
void CanvasImageSource::SetPixelColors(const std::vector<Windows::UI::Color>& colors) const {
    Node& node = self(*this);
    take_member_fault(node, "SetPixelColors");
    PixelData& d = state_of<PixelData>(node);
    // The whole image is replaced or nothing is: a 4 by 3 image takes exactly 12 colours. The
    // check comes before the assignment, so a refused call leaves the old pixels in place.
    if (colors.size() != d.pixels.size()) throw hresult_error(E_INVALIDARG);
    d.pixels = colors;
}
}  // namespace Microsoft::Graphics::Canvas::UI::Xaml

}  // namespace xaml
