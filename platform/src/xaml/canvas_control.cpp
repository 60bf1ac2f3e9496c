// The Win2D-shaped drawing control: Draw raised on the frame tick, the
// session's drawing recorded and replayed by the render pass.
#include "yat/platform/xaml/canvas_control.hpp"

#include "canvas_hooks.hpp"
#include "island.hpp"
#include "render.hpp"

namespace xaml {

namespace w2d = Microsoft::Graphics::Canvas;
namespace gfx = yat::platform::gfx;
using namespace impl;

namespace impl {
namespace {

struct Stroke {
    gfx::Path shape;
    gfx::Color color;
    // A negative width marks the clear, pushed as -1.
    double width = 0;  // 0: filled
};
struct CanvasData {
    Windows::UI::Color clear{};
    std::vector<Stroke> drawn;  // what the last Draw drew, in order
    bool dirty = true;
    // The size the last Draw was raised at; a layout that differs from it causes a new Draw.
    double drawn_w = -1, drawn_h = -1;
};
struct SessionData {
    // Weak, so a session the application holds on to does not keep its control alive.
    std::weak_ptr<Node> control;
    // True only while Draw is being raised; a session kept after that can no longer change the
    // recorded picture.
    bool open = true;
};

// One list per thread, filled by the CanvasControl constructor; expired entries are dropped at the
// start of canvas_frame.
std::vector<std::weak_ptr<Node>>& canvas_controls() {
    static thread_local std::vector<std::weak_ptr<Node>> controls;
    return controls;
}
void forget_canvas_controls() { canvas_controls().clear(); }

gfx::Color to_gfx(const Windows::UI::Color& c) { return {c.A, c.R, c.G, c.B}; }

// Appends to the control's list, so the order of drawing calls is the order of painting. Throws
// when Draw has ended or the control is gone.
void record(const w2d::CanvasDrawingSession& session, Stroke stroke) {
    auto& s = state_of<SessionData>(self(session));
    NodePtr control = s.control.lock();
    if (!s.open || !control) throw hresult_error(E_ILLEGAL_METHOD_CALL, u"the drawing session is closed");
    state_of<CanvasData>(*control).drawn.push_back(std::move(stroke));
}

}  // namespace

void canvas_frame(Node& island) {
    auto& controls = canvas_controls();
    std::erase_if(controls, [](const std::weak_ptr<Node>& w) { return w.expired(); });
    // Walks a copy because a Draw handler may construct another CanvasControl, which pushes to the
    // list and could invalidate the iterators. The new control gets its Draw on a later frame.
    for (const std::weak_ptr<Node>& w : std::vector<std::weak_ptr<Node>>(controls)) {
        NodePtr control = w.lock();
        // A control skipped here keeps its dirty flag, so it is drawn once it is live and
        // arranged.
        if (!control || !control->live || island_of(*control).get() != &island || !control->layout.arranged) continue;
        auto& c = state_of<CanvasData>(*control);
        if (!c.dirty && c.drawn_w == control->layout.w && c.drawn_h == control->layout.h) continue;
        // Reset before the handler runs: an Invalidate from inside Draw sets it again and brings
        // another Draw on the next frame.
        c.dirty = false;
        c.drawn_w = control->layout.w;
        c.drawn_h = control->layout.h;
        c.drawn.clear();
        // The list starts with the clear colour, so the control has a background even if no
        // handler draws.
        c.drawn.push_back({gfx::Path::rectangle({0, 0, c.drawn_w, c.drawn_h}), to_gfx(c.clear), -1});
        NodePtr session = make_node(w2d::CanvasDrawingSession::class_info());
        state_of<SessionData>(*session).control = control;
        NodePtr args = make_args(w2d::UI::Xaml::CanvasDrawEventArgs::class_info());
        // The session travels as the event's source, where CanvasDrawEventArgs::DrawingSession
        // picks it up.
        args->event.source = handle_of(session);
        note_picture_change();
        try {
            raise(*control, "Draw", handle_of(args));
        } catch (...) {
            // Closes the session on the failure path too, before the handler's exception goes on
            // to the caller.
            state_of<SessionData>(*session).open = false;
            throw;
        }
        state_of<SessionData>(*session).open = false;
    }
}

void paint_canvas_control(gfx::Painter& p, const Node& element) {
    if (!class_is(element, w2d::UI::Xaml::CanvasControl::class_info())) return;
    // state_of is given a mutable node, hence the cast; the data is only read here.
    auto& c = state_of<CanvasData>(const_cast<Node&>(element));
    p.save();
    p.clip(gfx::Rect{0, 0, element.layout.w, element.layout.h});
    for (const Stroke& s : c.drawn) {
        if (s.width < 0) {
            // The clear: replaces what is under it rather than blending (a transparent clear shows the backdrop).
            if (s.color.a) p.fill(s.shape, s.color);
        } else if (s.width == 0) {
            p.fill(s.shape, s.color);
        } else {
            gfx::StrokeStyle style;
            style.thickness = s.width;
            p.stroke(s.shape, s.color, style);
        }
    }
    p.restore();
}

}  // namespace impl

namespace Microsoft::Graphics::Canvas {
YAT_XAML_CLASS_RECORD(CanvasDrawingSession, IInspectable, "CanvasDrawingSession")
void CanvasDrawingSession::Clear(const Windows::UI::Color& color) const {
    auto& s = state_of<SessionData>(self(*this));
    NodePtr control = s.control.lock();
    if (!s.open || !control) throw hresult_error(E_ILLEGAL_METHOD_CALL, u"the drawing session is closed");
    auto& c = state_of<CanvasData>(*control);
    // Earlier strokes must go, not just be painted over, or they would show through a transparent
    // clear. After two rectangles and a Clear, the list holds one entry.
    c.drawn.clear();
    c.drawn.push_back({gfx::Path::rectangle({0, 0, c.drawn_w, c.drawn_h}), to_gfx(color), -1});
}
void CanvasDrawingSession::FillRectangle(float x, float y, float w, float h, const Windows::UI::Color& color) const {
    record(*this, {gfx::Path::rectangle({x, y, w, h}), to_gfx(color), 0});
}
void CanvasDrawingSession::DrawRectangle(float x, float y, float w, float h, const Windows::UI::Color& color,
                                         float stroke_width) const {
    // Width 0 would be painted as a filled rectangle and a negative one as a clear, so both stop
    // here. Written as a negation, the test also rejects NaN.
    if (!(stroke_width > 0)) return;
    record(*this, {gfx::Path::rectangle({x, y, w, h}), to_gfx(color), stroke_width});
}
void CanvasDrawingSession::FillEllipse(float centre_x, float centre_y, float radius_x, float radius_y,
                                       const Windows::UI::Color& color) const {
    // Turns centre and radii into a bounding box: centre (50, 40) with radii 10 and 5 gives x 40,
    // y 35, width 20, height 10.
    record(*this, {gfx::Path::ellipse({centre_x - radius_x, centre_y - radius_y, 2 * radius_x, 2 * radius_y}),
                   to_gfx(color), 0});
}
void CanvasDrawingSession::DrawLine(float x0, float y0, float x1, float y1, const Windows::UI::Color& color,
                                    float stroke_width) const {
    if (!(stroke_width > 0)) return;
    gfx::Path line;
    line.move_to({x0, y0}).line_to({x1, y1});
    record(*this, {std::move(line), to_gfx(color), stroke_width});
}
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
void CanvasControl::Invalidate() const {
    take_fault("CanvasControl.Invalidate");
    // Only marks the control; several calls between two frames lead to a single Draw.
    state_of<CanvasData>(self(*this)).dirty = true;
    note_picture_change();
}
Windows::UI::Color CanvasControl::ClearColor() const { return state_of<CanvasData>(self(*this)).clear; }
void CanvasControl::ClearColor(const Windows::UI::Color& color) const {
    auto& c = state_of<CanvasData>(self(*this));
    c.clear = color;
    // The old colour is already recorded in the drawn list, so a new one needs another Draw to
    // appear.
    c.dirty = true;
}
Windows::Foundation::Size CanvasControl::Size() const {
    Node& n = self(*this);
    return {static_cast<float>(n.layout.w), static_cast<float>(n.layout.h)};
}
YAT_XAML_EVENT_IMPL_SENT_AS(CanvasControl, DrawHandler, CanvasControl, CanvasDrawEventArgs, Draw)
}  // namespace Microsoft::Graphics::Canvas::UI::Xaml

}  // namespace xaml
