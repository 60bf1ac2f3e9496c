// Vector graphics of the XAML stand-in: transforms, geometries, the Path
// shape, and the Viewbox that scales its child to fit.
//
// Transforms and geometries are shareable values in the tree's sense: an
// element keeps a handle, so changing a transform's X or a figure's segments
// after it is set shows on the next frame. A geometry's points are in the
// coordinates of the element that draws it, before the geometry's own
// Transform. A PathGeometry can also be read from the path markup language
// (`PathGeometry::Parse`, "M 0,0 L 10,0 C ... Z", with F0/F1 for the fill
// rule); markup it cannot read throws E_INVALIDARG.
// The trap: a Path measures its geometry's extent when it is laid out; a
// geometry edited after that shows at once but lays out again only when the
// Path's Data is set anew.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace xaml::Microsoft::UI::Xaml::Media {

enum class FillRule : std::int32_t { EvenOdd = 0, Nonzero = 1 };
enum class SweepDirection : std::int32_t { Counterclockwise = 0, Clockwise = 1 };
enum class Stretch : std::int32_t { None = 0, Fill = 1, Uniform = 2, UniformToFill = 3 };

// A 2D transform; TransformPoint maps a point through it.
class Transform : public GeneralTransform {
    YAT_XAML_HANDLE(Transform, GeneralTransform)
    Point TransformPoint(const Point& point) const;
};
class TranslateTransform : public Transform {
    YAT_XAML_HANDLE(TranslateTransform, Transform)
    TranslateTransform();
    YAT_XAML_PROPERTY(double, X)
    YAT_XAML_PROPERTY(double, Y)
};
// Scales about (CenterX, CenterY).
class ScaleTransform : public Transform {
    YAT_XAML_HANDLE(ScaleTransform, Transform)
    ScaleTransform();
    YAT_XAML_PROPERTY(double, ScaleX)
    YAT_XAML_PROPERTY(double, ScaleY)
    YAT_XAML_PROPERTY(double, CenterX)
    YAT_XAML_PROPERTY(double, CenterY)
};
// Turns clockwise by Angle degrees about (CenterX, CenterY).
class RotateTransform : public Transform {
    YAT_XAML_HANDLE(RotateTransform, Transform)
    RotateTransform();
    YAT_XAML_PROPERTY(double, Angle)
    YAT_XAML_PROPERTY(double, CenterX)
    YAT_XAML_PROPERTY(double, CenterY)
};
// Scale, then rotation (both about the centre), then translation.
class CompositeTransform : public Transform {
    YAT_XAML_HANDLE(CompositeTransform, Transform)
    CompositeTransform();
    YAT_XAML_PROPERTY(double, TranslateX)
    YAT_XAML_PROPERTY(double, TranslateY)
    YAT_XAML_PROPERTY(double, ScaleX)
    YAT_XAML_PROPERTY(double, ScaleY)
    YAT_XAML_PROPERTY(double, Rotation)
    YAT_XAML_PROPERTY(double, CenterX)
    YAT_XAML_PROPERTY(double, CenterY)
};

class Geometry : public DependencyObject {
    YAT_XAML_HANDLE(Geometry, DependencyObject)
    Media::Transform Transform() const;
    void Transform(const Media::Transform& transform) const;
    // The smallest box around the geometry's points and control points, transformed.
    Rect Bounds() const;
};
class RectangleGeometry : public Geometry {
    YAT_XAML_HANDLE(RectangleGeometry, Geometry)
    RectangleGeometry();
    Windows::Foundation::Rect Rect() const;
    void Rect(const Windows::Foundation::Rect& rect) const;
};
class EllipseGeometry : public Geometry {
    YAT_XAML_HANDLE(EllipseGeometry, Geometry)
    EllipseGeometry();
    Point Center() const;
    void Center(const Point& centre) const;
    double RadiusX() const;
    void RadiusX(double radius) const;
    double RadiusY() const;
    void RadiusY(double radius) const;
};

class PathSegment : public DependencyObject {
    YAT_XAML_HANDLE(PathSegment, DependencyObject)
};
class LineSegment : public PathSegment {
    YAT_XAML_HANDLE(LineSegment, PathSegment)
    LineSegment();
    Windows::Foundation::Point Point() const;
    void Point(const Windows::Foundation::Point& point) const;
};
class BezierSegment : public PathSegment {
    YAT_XAML_HANDLE(BezierSegment, PathSegment)
    BezierSegment();
    Windows::Foundation::Point Point1() const;
    void Point1(const Windows::Foundation::Point& point) const;
    Windows::Foundation::Point Point2() const;
    void Point2(const Windows::Foundation::Point& point) const;
    Windows::Foundation::Point Point3() const;
    void Point3(const Windows::Foundation::Point& point) const;
};
class QuadraticBezierSegment : public PathSegment {
    YAT_XAML_HANDLE(QuadraticBezierSegment, PathSegment)
    QuadraticBezierSegment();
    Windows::Foundation::Point Point1() const;
    void Point1(const Windows::Foundation::Point& point) const;
    Windows::Foundation::Point Point2() const;
    void Point2(const Windows::Foundation::Point& point) const;
};
class ArcSegment : public PathSegment {
    YAT_XAML_HANDLE(ArcSegment, PathSegment)
    ArcSegment();
    Windows::Foundation::Point Point() const;
    void Point(const Windows::Foundation::Point& point) const;
    Windows::Foundation::Size Size() const;
    void Size(const Windows::Foundation::Size& size) const;
    double RotationAngle() const;
    void RotationAngle(double degrees) const;
    bool IsLargeArc() const;
    void IsLargeArc(bool value) const;
    Media::SweepDirection SweepDirection() const;
    void SweepDirection(Media::SweepDirection value) const;
};

// A figure starts at StartPoint and runs through its Segments; a closed one
// returns to its start. A figure that is not IsFilled is only stroked.
class PathFigure : public DependencyObject {
    YAT_XAML_HANDLE(PathFigure, DependencyObject)
    PathFigure();
    Point StartPoint() const;
    void StartPoint(const Point& point) const;
    bool IsClosed() const;
    void IsClosed(bool value) const;
    bool IsFilled() const;
    void IsFilled(bool value) const;
    Windows::Foundation::Collections::IVector<PathSegment> Segments() const;
};

class PathGeometry : public Geometry {
    YAT_XAML_HANDLE(PathGeometry, Geometry)
    PathGeometry();
    Media::FillRule FillRule() const;
    void FillRule(Media::FillRule rule) const;
    Windows::Foundation::Collections::IVector<PathFigure> Figures() const;
    // The geometry the path markup describes (M, L, H, V, C, S, Q, A, Z, F0/F1; lower case relative).
    static PathGeometry Parse(std::u16string_view markup);
};

}  // namespace xaml::Microsoft::UI::Xaml::Media

namespace xaml::Microsoft::UI::Xaml::Shapes {
// A geometry filled with Fill and stroked with Stroke. It measures to the
// geometry's right and bottom edges (from its own origin), plus half a stroke.
class Path : public Shape {
    YAT_XAML_HANDLE(Path, Shape)
    Path();
    YAT_XAML_PROPERTY(Media::Geometry, Data)
};
}  // namespace xaml::Microsoft::UI::Xaml::Shapes

namespace xaml::Microsoft::UI::Xaml::Controls {
// Lays its Child out at the size the child wants and scales it by Stretch to
// fill the viewbox (Uniform by default: the whole child, centred).
class Viewbox : public FrameworkElement {
    YAT_XAML_HANDLE(Viewbox, FrameworkElement)
    Viewbox();
    UIElement Child() const;
    void Child(const UIElement& child) const;
    YAT_XAML_PROPERTY(Media::Stretch, Stretch)
};
}  // namespace xaml::Microsoft::UI::Xaml::Controls
