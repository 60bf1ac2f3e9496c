// Composition visuals, as the shim reaches them through an element: the
// element's own visual (its Clip clips the element and its subtree when
// painted) and a child visual shown over the element's content (a sprite
// visual paints its colour brush, and its DropShadow under the shadow's mask
// shape, or under the visual's own rectangle without a mask).
// Everything else is recorded for reading back. Geometric clips and masks are
// painted for rounded-rectangle geometries only.
// The trap: a visual's Size is what the caller set, not the element's size.
#pragma once

#include "yat/platform/xaml/ui.hpp"

namespace xaml::Windows::Foundation::Numerics {
struct float2 {
    float x = 0, y = 0;
    friend bool operator==(const float2&, const float2&) = default;
};
struct float3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const float3&, const float3&) = default;
};
}  // namespace xaml::Windows::Foundation::Numerics

namespace xaml::Microsoft::UI::Composition {

using Windows::Foundation::Numerics::float2;
using Windows::Foundation::Numerics::float3;
class Compositor;

class CompositionObject : public IInspectable {
    YAT_XAML_HANDLE(CompositionObject, IInspectable)
    Composition::Compositor Compositor() const;
};

class CompositionBrush : public CompositionObject {
    YAT_XAML_HANDLE(CompositionBrush, CompositionObject)
};
class CompositionColorBrush : public CompositionBrush {
    YAT_XAML_HANDLE(CompositionColorBrush, CompositionBrush)
    Windows::UI::Color Color() const;
    void Color(const Windows::UI::Color& value) const;
};
class ICompositionSurface : public CompositionObject {
    YAT_XAML_HANDLE(ICompositionSurface, CompositionObject)
};
class CompositionSurfaceBrush : public CompositionBrush {
    YAT_XAML_HANDLE(CompositionSurfaceBrush, CompositionBrush)
    ICompositionSurface Surface() const;
    void Surface(const ICompositionSurface& value) const;
};

class CompositionGeometry : public CompositionObject {
    YAT_XAML_HANDLE(CompositionGeometry, CompositionObject)
};
class CompositionRoundedRectangleGeometry : public CompositionGeometry {
    YAT_XAML_HANDLE(CompositionRoundedRectangleGeometry, CompositionGeometry)
    float2 CornerRadius() const;
    void CornerRadius(const float2& value) const;
    float2 Offset() const;
    void Offset(const float2& value) const;
    float2 Size() const;
    void Size(const float2& value) const;
};

class CompositionClip : public CompositionObject {
    YAT_XAML_HANDLE(CompositionClip, CompositionObject)
};
class CompositionGeometricClip : public CompositionClip {
    YAT_XAML_HANDLE(CompositionGeometricClip, CompositionClip)
    CompositionGeometry Geometry() const;
    void Geometry(const CompositionGeometry& value) const;
};

class CompositionShape : public CompositionObject {
    YAT_XAML_HANDLE(CompositionShape, CompositionObject)
};
class CompositionSpriteShape : public CompositionShape {
    YAT_XAML_HANDLE(CompositionSpriteShape, CompositionShape)
    CompositionGeometry Geometry() const;
    void Geometry(const CompositionGeometry& value) const;
    CompositionBrush FillBrush() const;
    void FillBrush(const CompositionBrush& value) const;
};

class CompositionShadow : public CompositionObject {
    YAT_XAML_HANDLE(CompositionShadow, CompositionObject)
};
class DropShadow : public CompositionShadow {
    YAT_XAML_HANDLE(DropShadow, CompositionShadow)
    Windows::UI::Color Color() const;  // opaque black until set
    void Color(const Windows::UI::Color& value) const;
    float BlurRadius() const;  // 9 until set; a negative radius throws E_INVALIDARG
    void BlurRadius(float value) const;
    float3 Offset() const;
    void Offset(const float3& value) const;
    CompositionBrush Mask() const;
    void Mask(const CompositionBrush& value) const;
};

class Visual : public CompositionObject {
    YAT_XAML_HANDLE(Visual, CompositionObject)
    float2 Size() const;
    void Size(const float2& value) const;
    float3 Offset() const;
    void Offset(const float3& value) const;
    CompositionClip Clip() const;
    void Clip(const CompositionClip& value) const;
};
class ContainerVisual : public Visual {
    YAT_XAML_HANDLE(ContainerVisual, Visual)
};
class ShapeVisual : public ContainerVisual {
    YAT_XAML_HANDLE(ShapeVisual, ContainerVisual)
    Windows::Foundation::Collections::IVector<CompositionShape> Shapes() const;
};
class SpriteVisual : public ContainerVisual {
    YAT_XAML_HANDLE(SpriteVisual, ContainerVisual)
    CompositionBrush Brush() const;
    void Brush(const CompositionBrush& value) const;
    CompositionShadow Shadow() const;
    void Shadow(const CompositionShadow& value) const;
};
class CompositionVisualSurface : public ICompositionSurface {
    YAT_XAML_HANDLE(CompositionVisualSurface, ICompositionSurface)
    Visual SourceVisual() const;
    void SourceVisual(const Visual& value) const;
    float2 SourceSize() const;
    void SourceSize(const float2& value) const;
};

// One per thread; every object it makes answers it as its Compositor.
class Compositor : public IInspectable {
    YAT_XAML_HANDLE(Compositor, IInspectable)
    SpriteVisual CreateSpriteVisual() const;
    ShapeVisual CreateShapeVisual() const;
    CompositionColorBrush CreateColorBrush(const Windows::UI::Color& color) const;
    CompositionSurfaceBrush CreateSurfaceBrush(const ICompositionSurface& surface) const;
    CompositionRoundedRectangleGeometry CreateRoundedRectangleGeometry() const;
    CompositionGeometricClip CreateGeometricClip(const CompositionGeometry& geometry) const;
    CompositionSpriteShape CreateSpriteShape(const CompositionGeometry& geometry) const;
    DropShadow CreateDropShadow() const;
    CompositionVisualSurface CreateVisualSurface() const;
};

}  // namespace xaml::Microsoft::UI::Composition

namespace xaml::Microsoft::UI::Xaml::Hosting {
class ElementCompositionPreview {
public:
    // The element's own visual, made on first use and the same afterwards.
    static Composition::Visual GetElementVisual(const UIElement& element);
    // Shows `visual` over the element's content (null removes it).
    static void SetElementChildVisual(const UIElement& element, const Composition::Visual& visual);
    static Composition::Visual GetElementChildVisual(const UIElement& element);
};
}  // namespace xaml::Microsoft::UI::Xaml::Hosting
