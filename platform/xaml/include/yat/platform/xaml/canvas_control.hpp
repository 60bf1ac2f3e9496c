// A drawing control in the shape of Win2D's: it raises Draw with a drawing
// session when it first shows in an island, when its size changes and after
// Invalidate, each on the island's next frame tick; what the session drew is
// what the control shows until the next Draw. A session lives only during its
// Draw handler: drawing through it afterwards throws E_ILLEGAL_METHOD_CALL.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace yat::platform::gfx::win2d {
class CanvasDrawingSession;
}

namespace xaml::Microsoft::Graphics::Canvas {
class CanvasDrawingSession : public IInspectable {
    YAT_XAML_HANDLE(CanvasDrawingSession, IInspectable)
    // Coordinates are the control's device-independent pixels.
    void Clear(const Windows::UI::Color& color) const;
    void FillRectangle(float x, float y, float w, float h, const Windows::UI::Color& color) const;
    void DrawRectangle(float x, float y, float w, float h, const Windows::UI::Color& color, float stroke_width) const;
    void FillEllipse(float centre_x, float centre_y, float radius_x, float radius_y,
                     const Windows::UI::Color& color) const;
    void DrawLine(float x0, float y0, float x1, float y1, const Windows::UI::Color& color, float stroke_width) const;
    // The whole drawing library's session behind this one (transforms, layers,
    // geometries, images, text, effects), valid as long as this session is.
    yat::platform::gfx::win2d::CanvasDrawingSession& Drawing() const;
};
}  // namespace xaml::Microsoft::Graphics::Canvas

namespace xaml::Microsoft::Graphics::Canvas::UI::Xaml {
class CanvasControl;
class CanvasDrawEventArgs : public IInspectable {
    YAT_XAML_HANDLE(CanvasDrawEventArgs, IInspectable)
    Canvas::CanvasDrawingSession DrawingSession() const;
};
class CanvasControl : public ::xaml::Microsoft::UI::Xaml::FrameworkElement {
    YAT_XAML_HANDLE(CanvasControl, ::xaml::Microsoft::UI::Xaml::FrameworkElement)
    CanvasControl();
    // Asks for a Draw on the next frame.
    void Invalidate() const;
    // What a Draw starts from (transparent until set).
    Windows::UI::Color ClearColor() const;
    void ClearColor(const Windows::UI::Color& color) const;
    Windows::Foundation::Size Size() const;
    using DrawHandler = std::function<void(const CanvasControl&, const CanvasDrawEventArgs&)>;
    YAT_XAML_EVENT(DrawHandler, Draw)
};
}  // namespace xaml::Microsoft::Graphics::Canvas::UI::Xaml
