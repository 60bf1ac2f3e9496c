// The Win2D-shaped drawing control: Draw raised on the frame tick, the
// session's drawing recorded and replayed by the render pass.
#include "yat/platform/xaml/canvas_control.hpp"

#include "graphics/canvas_hooks.hpp"
#include "hosting/island.hpp"
#include "render/render.hpp"

#include <algorithm>
#include <cmath>

#include "yat/platform/gfx/win2d.hpp"

namespace xaml {

namespace w2d = Microsoft::Graphics::Canvas;
namespace gfx = yat::platform::gfx;
using namespace impl;

namespace impl {
namespace {

// Runs Win2D-style drawing controls in two passes. On the frame tick, canvas_frame looks for live,
// arranged controls of one island whose record is dirty or whose size or scale changed, gives them
// a fresh picture and raises Draw with a session that writes into it. The render pass then paints
// the stored picture without calling the handler. CanvasData belongs to the control and outlasts
// the frame, while SessionData works just during its Draw. Setters mark the record dirty and note
// a picture change, and the drawing itself waits for the tick.
struct CanvasData {
    Windows::UI::Color clear{};
    gfx::Surface picture;  // what the last Draw drew, in device pixels
    bool dirty = true;
    double drawn_w = -1, drawn_h = -1;
    double drawn_scale = 1;  // device pixels per device-independent pixel of the picture
};
struct SessionData {
    std::weak_ptr<Node> control;
    std::unique_ptr<gfx::win2d::CanvasDrawingSession> drawing;
};

// Weak references, so being listed keeps no control alive; canvas_frame drops the expired ones.
// The list is per thread: a tick finds the controls constructed on its own thread.
std::vector<std::weak_ptr<Node>>& canvas_controls() {
    static thread_local std::vector<std::weak_ptr<Node>> controls;
    return controls;
}
void forget_canvas_controls() { canvas_controls().clear(); }

gfx::Color to_gfx(const Windows::UI::Color& c) { return {c.A, c.R, c.G, c.B}; }

// Session calls that draw come through here. A handler may keep its session handle after Draw
// returns, but by then canvas_frame has reset `drawing`, so the call throws instead of reaching a
// picture no longer being drawn. The weak reference covers a control that has gone, and its
// picture with it.
gfx::win2d::CanvasDrawingSession& drawing_of(const w2d::CanvasDrawingSession& session) {
    auto& s = state_of<SessionData>(self(session));
    if (!s.drawing || s.control.expired()) throw hresult_error(E_ILLEGAL_METHOD_CALL, u"the drawing session is closed");
    return *s.drawing;
}

// Rounds up so a partly covered pixel gets storage: 150.5 units at scale 1.5 are 225.75 pixels, so
// 226. The cap comes before the cast to keep the value within int; zero, negative and NaN sides
// give 0.
int picture_side(double side) { return side > 0 ? static_cast<int>(std::ceil(std::min(side, 32767.0))) : 0; }

}  // namespace

void canvas_frame(Node& island) {
    auto& controls = canvas_controls();
    std::erase_if(controls, [](const std::weak_ptr<Node>& w) { return w.expired(); });
    // Walks a copy, because a Draw handler may construct another CanvasControl, which appends to
    // the list and could invalidate its iterators.
    for (const std::weak_ptr<Node>& w : std::vector<std::weak_ptr<Node>>(controls)) {
        NodePtr control = w.lock();
        if (!control || !control->live || island_of(*control).get() != &island || !control->layout.arranged) continue;
        auto& c = state_of<CanvasData>(*control);
        // Drawn at the island's scale, as the rest of it is: sharp, not enlarged.
        const double scale = island_data(island).scale;
        if (!c.dirty && c.drawn_w == control->layout.w && c.drawn_h == control->layout.h && c.drawn_scale == scale)
            continue;
        // Cleared before the handler runs, so an Invalidate from inside Draw survives and brings
        // another Draw on the next tick. A handler that throws is likewise not called again until
        // something changes.
        c.dirty = false;
        c.drawn_w = control->layout.w;
        c.drawn_h = control->layout.h;
        c.drawn_scale = scale;
        c.picture = gfx::Surface(picture_side(c.drawn_w * scale), picture_side(c.drawn_h * scale));
        NodePtr session = make_node(w2d::CanvasDrawingSession::class_info());
        auto& s = state_of<SessionData>(*session);
        s.control = control;
        s.drawing = gfx::win2d::session_on(c.picture);
        s.drawing->Clear(to_gfx(c.clear));
        NodePtr args = make_args(w2d::UI::Xaml::CanvasDrawEventArgs::class_info());
        // The event's source slot carries the session, and CanvasDrawEventArgs::DrawingSession
        // reads it back from there.
        args->event.source = handle_of(session);
        note_picture_change();
        try {
            raise(*control, "Draw", handle_of(args));
        } catch (...) {
            // The session is closed on the failing path too, so a kept handle can't go on drawing.
            s.drawing.reset();
            throw;
        }
        s.drawing.reset();
    }
}

void paint_canvas_control(gfx::Painter& p, const Node& element) {
    if (!class_is(element, w2d::UI::Xaml::CanvasControl::class_info())) return;
    auto& c = state_of<CanvasData>(const_cast<Node&>(element));
    if (c.picture.width() == 0 || c.picture.height() == 0) return;
    p.save();
    // The rounded-up picture can be wider than its control: 226 pixels at scale 1.5 cover 150.67
    // units of a 150.5 unit layout. The clip cuts off the excess.
    p.clip(gfx::Rect{0, 0, element.layout.w, element.layout.h});
    // The picture's pixels are the device's: its box in the island's units.
    const double scale = c.drawn_scale;
    p.draw_image(c.picture,
                 {0, 0, static_cast<double>(c.picture.width()) / scale, static_cast<double>(c.picture.height()) / scale},
                 scale == 1 ? gfx::Stretch::none : gfx::Stretch::fill);
    p.restore();
}

}  // namespace impl

namespace Microsoft::Graphics::Canvas {
YAT_XAML_CLASS_RECORD(CanvasDrawingSession, IInspectable, "CanvasDrawingSession")
void CanvasDrawingSession::Clear(const Windows::UI::Color& color) const { drawing_of(*this).Clear(to_gfx(color)); }
void CanvasDrawingSession::FillRectangle(float x, float y, float w, float h, const Windows::UI::Color& color) const {
    drawing_of(*this).FillGeometry(gfx::Path::rectangle({x, y, w, h}), to_gfx(color));
}
void CanvasDrawingSession::DrawRectangle(float x, float y, float w, float h, const Windows::UI::Color& color,
                                         float stroke_width) const {
    drawing_of(*this).DrawGeometry(gfx::Path::rectangle({x, y, w, h}), to_gfx(color), stroke_width, {});
}
void CanvasDrawingSession::FillEllipse(float centre_x, float centre_y, float radius_x, float radius_y,
                                       const Windows::UI::Color& color) const {
    drawing_of(*this).FillGeometry(
        gfx::Path::ellipse({centre_x - radius_x, centre_y - radius_y, 2 * radius_x, 2 * radius_y}), to_gfx(color));
}
void CanvasDrawingSession::DrawLine(float x0, float y0, float x1, float y1, const Windows::UI::Color& color,
                                    float stroke_width) const {
    gfx::Path line;
    line.move_to({x0, y0}).line_to({x1, y1});
    drawing_of(*this).DrawGeometry(line, to_gfx(color), stroke_width, {});
}
// The reference lasts as long as the Draw call that supplied the session; canvas_frame destroys
// the object afterwards.
yat::platform::gfx::win2d::CanvasDrawingSession& CanvasDrawingSession::Drawing() const { return drawing_of(*this); }
}  // namespace Microsoft::Graphics::Canvas

namespace Microsoft::Graphics::Canvas::UI::Xaml {
YAT_XAML_CLASS_RECORD(CanvasDrawEventArgs, IInspectable, "CanvasDrawEventArgs")
YAT_XAML_CLASS_RECORD(CanvasControl, ::xaml::Microsoft::UI::Xaml::FrameworkElement, "CanvasControl")
Canvas::CanvasDrawingSession CanvasDrawEventArgs::DrawingSession() const {
    return self(*this).event.source.as<Canvas::CanvasDrawingSession>();
}
CanvasControl::CanvasControl() : FrameworkElement(take_node, make_node(class_info())) {
    canvas_controls().push_back(node_);
    at_release(&forget_canvas_controls);
}
// Draws nothing itself: several calls before a tick end in a single Draw.
void CanvasControl::Invalidate() const {
    take_fault("CanvasControl.Invalidate");
    state_of<CanvasData>(self(*this)).dirty = true;
    note_picture_change();
}
Windows::UI::Color CanvasControl::ClearColor() const { return state_of<CanvasData>(self(*this)).clear; }
void CanvasControl::ClearColor(const Windows::UI::Color& color) const {
    auto& c = state_of<CanvasData>(self(*this));
    c.clear = color;
    c.dirty = true;
    note_picture_change();
}
// The arranged size in layout units, not the pixel size of the picture.
Windows::Foundation::Size CanvasControl::Size() const {
    Node& n = self(*this);
    return {static_cast<float>(n.layout.w), static_cast<float>(n.layout.h)};
}
YAT_XAML_EVENT_IMPL_SENT_AS(CanvasControl, DrawHandler, CanvasControl, CanvasDrawEventArgs, Draw)
}  // namespace Microsoft::Graphics::Canvas::UI::Xaml

}  // namespace xaml
