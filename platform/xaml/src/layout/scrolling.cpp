// ScrollViewer: its template parts, the view (offsets and zoom), view changes
// stepped on the island's frames, and the wheel.
#include <algorithm>
#include <cmath>

#include "navigation/composites.hpp"
#include "hosting/island.hpp"
#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "layout/scrolling.hpp"
#include "popups/menus.hpp"
#include "render/render.hpp"
#include "yat/platform/win32/input.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
using namespace impl;

namespace impl {
namespace {
// How long an animated view change takes.
constexpr double kAnimationMs = 200;
constexpr double kLineStep = 16;   // pixels per arrow key

struct ScrollState {
    double h = 0, v = 0, zoom = 1;  // the view shown
    double arranged_h = 0, arranged_v = 0;  // the offsets the content was last arranged at
    double extent_w = 0, extent_h = 0, viewport_w = 0, viewport_h = 0;
    // A view change on its way: from the view when it was asked for to its target.
    bool moving = false, animated = false;
    double from_h = 0, from_v = 0, from_zoom = 1, to_h = 0, to_v = 0, to_zoom = 1;
    ULONGLONG start = 0;
    NodePtr presenter, vertical_bar, horizontal_bar;
    std::vector<std::weak_ptr<Node>> window_readers;  // what measures itself by the view (view_window)
};
// A template part's scroll viewer.
struct PartData {
    std::weak_ptr<Node> viewer;
};
// A bar's drag: where the thumb was taken and the value then.
struct BarDrag {
    bool dragging = false;
    double press = 0, value = 0;
};

double scrollable(double extent, double viewport) { return std::max(0.0, extent - viewport); }

// Views moving on this thread; the frame steps those of its island.
std::vector<std::weak_ptr<Node>>& moving_views() {
    static thread_local std::vector<std::weak_ptr<Node>> views;
    return views;
}
void forget_moving_views() { moving_views().clear(); }

NodePtr viewer_of(const Node& presenter) {
    return state_of<PartData>(const_cast<Node&>(presenter)).viewer.lock();
}

// A new view: the content is arranged at its offsets and what measures itself
// by the view (a repeater realising the items it shows) is measured again.
void view_moved(ScrollState& s) {
    if (s.presenter) invalidate_measure(*s.presenter);
    std::erase_if(s.window_readers, [](const std::weak_ptr<Node>& w) {
        NodePtr reader = w.lock();
        if (reader) invalidate_measure(*reader);
        return !reader;
    });
}

void ask_view(Node& viewer, double h, double v, double zoom, bool animated) {
    auto& s = state_of<ScrollState>(viewer);
    s.from_h = s.h;
    s.from_v = s.v;
    s.from_zoom = s.zoom;
    s.to_h = h;
    s.to_v = v;
    s.to_zoom = zoom;
    s.animated = animated;
    s.start = GetTickCount64();
    if (!viewer.live) {
        // No frames come to an element outside an island: the view is simply set.
        s.h = std::clamp(h, 0.0, scrollable(s.extent_w, s.viewport_w));
        s.v = std::clamp(v, 0.0, scrollable(s.extent_h, s.viewport_h));
        s.zoom = zoom;
        invalidate_layout(viewer);
        view_moved(s);
        return;
    }
    if (!s.moving) {
        moving_views().push_back(viewer.me);
        at_release(&forget_moving_views);
    }
    s.moving = true;
    // The view moves from the next frame on; a new offset alone moves the
    // content, whose move notes what it changes, a zoom changes all of it.
    if (zoom != s.zoom) note_picture_change();
    else note_frame_wanted();
}


void raise_view_event(Node& viewer, const char* event, bool flag) {
    NodePtr args = make_args(std::string_view(event) == "ViewChanged"
                                 ? muxc::ScrollViewerViewChangedEventArgs::class_info()
                                 : muxc::ScrollViewerViewChangingEventArgs::class_info());
    args->event.handled = flag;  // IsIntermediate, or IsInertial
    raise(viewer, event, handle_of(args));
}

NodePtr make_bar(Node& viewer, muxc::Orientation orientation) {
    NodePtr bar = make_node(prim::ScrollBar::class_info());
    state_of<PartData>(*bar).viewer = viewer.me;
    set_local(*bar, P_ScrollBar_Orientation, static_cast<std::int64_t>(orientation));
    bool vertical = orientation == muxc::Orientation::Vertical;
    set_local(*bar, vertical ? P_FrameworkElement_Width : P_FrameworkElement_Height, kScrollBarThickness);
    set_local(*bar, vertical ? P_FrameworkElement_HorizontalAlignment : P_FrameworkElement_VerticalAlignment,
              std::int64_t{2});  // Right, Bottom: the bars lie over the content's edge
    return bar;
}

// A bar shows when asked to always, or (Auto) when there is something to scroll.
void update_bar(Node& bar, muxc::ScrollBarVisibility visibility, double offset, double extent, double viewport) {
    double range = scrollable(extent, viewport);
    bool shown = visibility == muxc::ScrollBarVisibility::Visible ||
                 (visibility == muxc::ScrollBarVisibility::Auto && range > 0);
    settle_local(bar, P_UIElement_Visibility, std::int64_t{shown ? 0 : 1});
    settle_local(bar, P_ScrollBar_Maximum, range);
    settle_local(bar, P_ScrollBar_ViewportSize, viewport);
    settle_local(bar, P_ScrollBar_Value, offset);
}
}  // namespace

Node& content_host(Node& control) {
    if (class_is(control, muxc::ScrollViewer::class_info())) return *state_of<ScrollState>(control).presenter;
    if (Node* host = composite_content_host(control)) return *host;
    if (Node* host = menus_content_host(control)) return *host;
    return control;
}

std::pair<double, double> measure_presenter(Node& presenter, double w, double h) {
    NodePtr viewer = viewer_of(presenter);
    NodePtr content = single_child(presenter);
    if (!viewer || !content) return {0, 0};
    auto& s = state_of<ScrollState>(*viewer);
    bool free_w = get_as<muxc::ScrollBarVisibility>(*viewer, P_ScrollViewer_HorizontalScrollBarVisibility) !=
                  muxc::ScrollBarVisibility::Disabled;
    bool free_h = get_as<muxc::ScrollBarVisibility>(*viewer, P_ScrollViewer_VerticalScrollBarVisibility) !=
                  muxc::ScrollBarVisibility::Disabled;
    // The repeater inside reads the viewport while it is measured.
    if (std::isfinite(w)) s.viewport_w = w;
    if (std::isfinite(h)) s.viewport_h = h;
    measure(*content, free_w ? kInfinity : w, free_h ? kInfinity : h);
    return {std::min(content->layout.desired_w, w), std::min(content->layout.desired_h, h)};
}

void arrange_presenter(Node& presenter, double w, double h) {
    NodePtr viewer = viewer_of(presenter);
    NodePtr content = single_child(presenter);
    if (!viewer) return;
    auto& s = state_of<ScrollState>(*viewer);
    s.viewport_w = w;
    s.viewport_h = h;
    s.extent_w = content ? content->layout.desired_w * s.zoom : 0;
    s.extent_h = content ? content->layout.desired_h * s.zoom : 0;
    // Content that shrank takes the view back within it.
    const double h_was = s.h, v_was = s.v;
    s.h = std::clamp(s.h, 0.0, scrollable(s.extent_w, w));
    s.v = std::clamp(s.v, 0.0, scrollable(s.extent_h, h));
    if (s.h != h_was || s.v != v_was) view_moved(s);
    // Scrolled, the pixels already shown move, as the platform's scrolling
    // moves them: the content is then where the move put it, no change of its own.
    if (content && content->layout.arranged && (s.h != s.arranged_h || s.v != s.arranged_v) &&
        note_content_scrolled(presenter, s.arranged_h - s.h, s.arranged_v - s.v)) {
        content->layout.x += s.arranged_h - s.h;
        content->layout.y += s.arranged_v - s.v;
    }
    s.arranged_h = s.h;
    s.arranged_v = s.v;
    if (content) {
        bool free_w = get_as<muxc::ScrollBarVisibility>(*viewer, P_ScrollViewer_HorizontalScrollBarVisibility) !=
                      muxc::ScrollBarVisibility::Disabled;
        arrange(*content, -s.h, -s.v, free_w ? std::max(content->layout.desired_w, w) : w,
                std::max(content->layout.desired_h, h));
    }
    update_bar(*s.vertical_bar, get_as<muxc::ScrollBarVisibility>(*viewer, P_ScrollViewer_VerticalScrollBarVisibility),
               s.v, s.extent_h, h);
    update_bar(*s.horizontal_bar,
               get_as<muxc::ScrollBarVisibility>(*viewer, P_ScrollViewer_HorizontalScrollBarVisibility), s.h,
               s.extent_w, w);
}

std::optional<ViewWindow> view_window(const Node& element, bool vertical) {
    for (NodePtr n = parent_of(element); n; n = parent_of(*n)) {
        if (!class_is(*n, muxc::ScrollContentPresenter::class_info())) continue;
        NodePtr viewer = viewer_of(*n);
        if (!viewer) return std::nullopt;
        auto& s = state_of<ScrollState>(*viewer);
        if (std::ranges::none_of(s.window_readers, [&](const auto& w) { return w.lock().get() == &element; }))
            s.window_readers.push_back(element.me);
        // Where the element sat in the content at the last arrange, then the view now.
        auto [ex, ey] = origin_of(element);
        auto [px, py] = origin_of(*n);
        double in_content = vertical ? ey - py + s.arranged_v : ex - px + s.arranged_h;
        double offset = vertical ? s.v : s.h;
        return ViewWindow{offset - in_content, vertical ? s.viewport_h : s.viewport_w};
    }
    return std::nullopt;
}

bool scroll_by_wheel(Node& viewer, int delta, bool horizontal) {
    auto& s = state_of<ScrollState>(viewer);
    const PropertyInfo& mode = horizontal ? P_ScrollViewer_HorizontalScrollMode : P_ScrollViewer_VerticalScrollMode;
    if (get_as<muxc::ScrollMode>(viewer, mode) == muxc::ScrollMode::Disabled) return false;
    double range = horizontal ? scrollable(s.extent_w, s.viewport_w) : scrollable(s.extent_h, s.viewport_h);
    // Notches add up on the view already asked for.
    double base = horizontal ? (s.moving ? s.to_h : s.h) : (s.moving ? s.to_v : s.v);
    double next = std::clamp(base - delta / 120.0 * kWheelStep, 0.0, range);
    if (next == base) return false;  // at its end: an outer viewer may scroll
    ask_view(viewer, horizontal ? next : (s.moving ? s.to_h : s.h), horizontal ? (s.moving ? s.to_v : s.v) : next,
             s.moving ? s.to_zoom : s.zoom, false);
    return true;
}

bool scroll_by_key(Node& from, WORD key, bool in_text) {
    bool page = key == VK_PRIOR || key == VK_NEXT;
    bool horizontal = key == VK_LEFT || key == VK_RIGHT;
    if (!page && !horizontal && key != VK_UP && key != VK_DOWN && key != VK_HOME && key != VK_END) return false;
    // A text field keeps the keys that move its caret.
    if (in_text && !page) return false;
    for (NodePtr n = from.me.lock(); n; n = parent_of(*n)) {
        // An open popup stands over the page: its keys never scroll what is behind it.
        if (class_is(*n, prim::Popup::class_info())) return false;
        if (!class_is(*n, muxc::ScrollViewer::class_info())) continue;
        auto& s = state_of<ScrollState>(*n);
        const PropertyInfo& mode =
            horizontal ? P_ScrollViewer_HorizontalScrollMode : P_ScrollViewer_VerticalScrollMode;
        if (get_as<muxc::ScrollMode>(*n, mode) == muxc::ScrollMode::Disabled) continue;
        double now_h = s.moving ? s.to_h : s.h, now_v = s.moving ? s.to_v : s.v;
        double now = horizontal ? now_h : now_v;
        double range = horizontal ? scrollable(s.extent_w, s.viewport_w) : scrollable(s.extent_h, s.viewport_h);
        double viewport = horizontal ? s.viewport_w : s.viewport_h;
        double next = now;
        switch (key) {
            case VK_UP: case VK_LEFT: next = now - kLineStep; break;
            case VK_DOWN: case VK_RIGHT: next = now + kLineStep; break;
            case VK_PRIOR: next = now - viewport; break;
            case VK_NEXT: next = now + viewport; break;
            case VK_HOME: next = 0; break;
            case VK_END: next = range; break;
            default: break;
        }
        next = std::clamp(next, 0.0, range);
        if (next == now) continue;  // at its end: an outer viewer may move
        ask_view(*n, horizontal ? next : now_h, horizontal ? now_v : next, s.moving ? s.to_zoom : s.zoom, false);
        return true;
    }
    return false;
}

ThumbSpan scroll_thumb(const Node& bar, double value) {
    bool vertical = get_as<muxc::Orientation>(bar, P_ScrollBar_Orientation) == muxc::Orientation::Vertical;
    return scroll_thumb(vertical ? bar.layout.h : bar.layout.w, get_as<double>(bar, P_ScrollBar_Maximum),
                        get_as<double>(bar, P_ScrollBar_ViewportSize), value);
}

ThumbSpan scroll_thumb(double length, double range, double viewport, double value) {
    // The thumb's length shows the viewport's share of the extent.
    double thumb = range + viewport > 0 ? std::max(16.0, length * viewport / (range + viewport)) : length;
    double travel = std::max(0.0, length - thumb);
    return {range > 0 ? travel * std::clamp(value, 0.0, range) / range : 0, thumb, travel};
}

void scroll_bar_pointer(Node& bar, UINT message, double x, double y) {
    NodePtr viewer = state_of<PartData>(bar).viewer.lock();
    if (!viewer) return;
    auto& s = state_of<ScrollState>(*viewer);
    auto& drag = state_of<BarDrag>(bar);
    bool vertical = get_as<muxc::Orientation>(bar, P_ScrollBar_Orientation) == muxc::Orientation::Vertical;
    auto [bx, by] = origin_of(bar);
    double at = vertical ? y - by : x - bx;
    double range = get_as<double>(bar, P_ScrollBar_Maximum), viewport = get_as<double>(bar, P_ScrollBar_ViewportSize);
    double value = vertical ? s.v : s.h;
    ThumbSpan span = scroll_thumb(bar, value);
    double thumb = span.length, travel = span.travel, thumb_at = span.at;
    auto scroll = [&](prim::ScrollEventType type, double next) {
        next = std::clamp(next, 0.0, range);
        NodePtr args = make_args(prim::ScrollEventArgs::class_info());
        args->event.source = handle_of(bar.me.lock());
        args->event.x = next;
        args->event.key = static_cast<std::int32_t>(type);
        raise(bar, "Scroll", handle_of(args));
        if (type != prim::ScrollEventType::EndScroll && next != value)
            ask_view(*viewer, vertical ? s.h : next, vertical ? next : s.v, s.zoom, false);
    };
    if (message == WM_LBUTTONDOWN) {
        if (range <= 0) return;
        if (at >= thumb_at && at < thumb_at + thumb) {
            drag = {true, at, value};
            return;
        }
        bool before = at < thumb_at;
        scroll(before ? prim::ScrollEventType::LargeDecrement : prim::ScrollEventType::LargeIncrement,
               value + (before ? -viewport : viewport));
    } else if (message == WM_MOUSEMOVE && drag.dragging && travel > 0) {
        scroll(prim::ScrollEventType::ThumbTrack, drag.value + (at - drag.press) * range / travel);
    } else if (message == WM_LBUTTONUP) {
        drag.dragging = false;
        // Where the interaction left the view, though it shows there only on the next frame.
        scroll(prim::ScrollEventType::EndScroll, s.moving ? (vertical ? s.to_v : s.to_h) : value);
    }
}

bool scroll_bar_thumb_held(Node& bar) { return state_of<BarDrag>(bar).dragging; }

void pan_view_step(Node& viewer, double h, double v, bool inertial) {
    auto& s = state_of<ScrollState>(viewer);
    s.moving = false;  // the finger takes over from a change on its way
    s.h = std::clamp(h, 0.0, scrollable(s.extent_w, s.viewport_w));
    s.v = std::clamp(v, 0.0, scrollable(s.extent_h, s.viewport_h));
    invalidate_layout(viewer);
    view_moved(s);
    raise_view_event(viewer, "ViewChanging", inertial);
    if (NodePtr island = island_of(viewer)) layout_island(*island);
    raise_view_event(viewer, "ViewChanged", true);
}

void raise_view_settled(Node& viewer) { raise_view_event(viewer, "ViewChanged", false); }

bool views_moving() {
    return std::ranges::any_of(moving_views(), [](const std::weak_ptr<Node>& w) {
        NodePtr n = w.lock();
        return n && state_of<ScrollState>(*n).moving;
    });
}

void scroll_frame(Node& island) {
    ULONGLONG now = GetTickCount64();
    std::vector<std::pair<NodePtr, bool>> stepped;  // the viewer, and whether its change ended
    auto views = moving_views();
    for (auto& weak : views) {
        NodePtr n = weak.lock();
        if (!n || !n->live || island_of(*n).get() != &island) continue;
        auto& s = state_of<ScrollState>(*n);
        if (!s.moving) continue;
        double t = s.animated ? std::min(1.0, static_cast<double>(now - s.start) / kAnimationMs) : 1.0;
        double to_h = std::clamp(s.to_h, 0.0, scrollable(s.extent_w, s.viewport_w));
        double to_v = std::clamp(s.to_v, 0.0, scrollable(s.extent_h, s.viewport_h));
        s.h = s.from_h + (to_h - s.from_h) * t;
        s.v = s.from_v + (to_v - s.from_v) * t;
        const double zoom = s.zoom;
        s.zoom = s.from_zoom + (s.to_zoom - s.from_zoom) * t;
        s.moving = t < 1;
        // A new offset changes nothing but the content's place, which its arrange notes.
        if (s.zoom != zoom) invalidate_layout(*n);
        else invalidate_measure(*n);
        view_moved(s);
        stepped.emplace_back(n, !s.moving);
    }
    std::erase_if(moving_views(), [](const std::weak_ptr<Node>& w) {
        NodePtr n = w.lock();
        return !n || !state_of<ScrollState>(*n).moving;
    });
    for (auto& [n, ended] : stepped) raise_view_event(*n, "ViewChanging", false);
    layout_frame(island);
    // After layout, so handlers find the elements the new view realised.
    for (auto& [n, ended] : stepped) raise_view_event(*n, "ViewChanged", !ended);
}

namespace {
struct BringIntoViewData {
    bool animated = true;
    double vertical_ratio = kNaN, horizontal_ratio = kNaN;
    std::optional<Windows::Foundation::Rect> target;
};

// The offset that shows [start, start + length] of the content in a viewport:
// aligned by `ratio`, or (NaN) moved as little as shows it, its start first.
double offset_showing(double start, double length, double viewport, double now, double ratio) {
    if (!std::isnan(ratio)) return start - (viewport - length) * ratio;
    if (start < now || length > viewport) return start;
    if (start + length > now + viewport) return start + length - viewport;
    return now;
}

void bring_into_view(Node& element, const BringIntoViewData& o) {
    double x = o.target ? o.target->X : 0, y = o.target ? o.target->Y : 0;
    double w = o.target ? o.target->Width : element.layout.w, h = o.target ? o.target->Height : element.layout.h;
    auto [ex, ey] = origin_of(element);
    // Each scroll viewer around the element, the nearest first, shows the target within its content.
    for (NodePtr p = parent_of(element); p; p = parent_of(*p)) {
        if (!class_is(*p, muxc::ScrollContentPresenter::class_info())) continue;
        NodePtr viewer = viewer_of(*p);
        if (!viewer) continue;
        auto& s = state_of<ScrollState>(*viewer);
        auto [px, py] = origin_of(*p);
        double now_h = s.moving ? s.to_h : s.h, now_v = s.moving ? s.to_v : s.v;
        double top = ey - py + s.arranged_v + y, left = ex - px + s.arranged_h + x;
        double to_v = get_as<muxc::ScrollMode>(*viewer, P_ScrollViewer_VerticalScrollMode) == muxc::ScrollMode::Disabled
                          ? now_v
                          : offset_showing(top, h, s.viewport_h, now_v, o.vertical_ratio);
        double to_h =
            get_as<muxc::ScrollMode>(*viewer, P_ScrollViewer_HorizontalScrollMode) == muxc::ScrollMode::Disabled
                ? now_h
                : offset_showing(left, w, s.viewport_w, now_h, o.horizontal_ratio);
        to_v = std::clamp(to_v, 0.0, scrollable(s.extent_h, s.viewport_h));
        to_h = std::clamp(to_h, 0.0, scrollable(s.extent_w, s.viewport_w));
        if (to_v != now_v || to_h != now_h) ask_view(*viewer, to_h, to_v, s.moving ? s.to_zoom : s.zoom, o.animated);
        // The outer viewers show the viewer itself.
        auto [vx, vy] = origin_of(*viewer);
        x = 0;
        y = 0;
        w = viewer->layout.w;
        h = viewer->layout.h;
        ex = vx;
        ey = vy;
    }
}
}  // namespace

void bring_focus_into_view(Node& element) {
    BringIntoViewData options;
    options.animated = false;
    bring_into_view(element, options);
}

}  // namespace impl

namespace Microsoft::UI::Xaml {
BringIntoViewOptions::BringIntoViewOptions() : IInspectable(take_node, make_node(class_info())) {}
bool BringIntoViewOptions::AnimationDesired() const { return state_of<BringIntoViewData>(self(*this)).animated; }
void BringIntoViewOptions::AnimationDesired(bool value) const {
    state_of<BringIntoViewData>(self(*this)).animated = value;
}
double BringIntoViewOptions::VerticalAlignmentRatio() const {
    return state_of<BringIntoViewData>(self(*this)).vertical_ratio;
}
void BringIntoViewOptions::VerticalAlignmentRatio(double value) const {
    state_of<BringIntoViewData>(self(*this)).vertical_ratio = value;
}
double BringIntoViewOptions::HorizontalAlignmentRatio() const {
    return state_of<BringIntoViewData>(self(*this)).horizontal_ratio;
}
void BringIntoViewOptions::HorizontalAlignmentRatio(double value) const {
    state_of<BringIntoViewData>(self(*this)).horizontal_ratio = value;
}
Windows::Foundation::IReference<Rect> BringIntoViewOptions::TargetRect() const {
    auto& t = state_of<BringIntoViewData>(self(*this)).target;
    return t ? Windows::Foundation::IReference<Rect>(*t) : nullptr;
}
void BringIntoViewOptions::TargetRect(const Windows::Foundation::IReference<Rect>& value) const {
    auto& t = state_of<BringIntoViewData>(self(*this)).target;
    if (value)
        t = value.Value();
    else
        t.reset();
}

void UIElement::StartBringIntoView() const { bring_into_view(self(*this), BringIntoViewData{}); }
void UIElement::StartBringIntoView(const BringIntoViewOptions& options) const {
    Node& n = self(*this);
    take_member_fault(n, "StartBringIntoView");
    bring_into_view(n, options ? state_of<BringIntoViewData>(self(options)) : BringIntoViewData{});
}
}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Controls {

}  // namespace Microsoft::UI::Xaml::Controls

namespace Microsoft::UI::Xaml::Controls::Primitives {
double ScrollEventArgs::NewValue() const { return self(*this).event.x; }
Primitives::ScrollEventType ScrollEventArgs::ScrollEventType() const {
    return static_cast<Primitives::ScrollEventType>(self(*this).event.key);
}
YAT_XAML_EVENT_IMPL(ScrollBar, ScrollEventHandler, ScrollEventArgs, Scroll)
}  // namespace Microsoft::UI::Xaml::Controls::Primitives

namespace Microsoft::UI::Xaml::Controls {

bool ScrollViewerViewChangedEventArgs::IsIntermediate() const { return self(*this).event.handled; }
bool ScrollViewerViewChangingEventArgs::IsInertial() const { return self(*this).event.handled; }

ScrollViewer::ScrollViewer() : ContentControl(take_node, make_node(class_info())) {
    // The template: a Grid with the presenter and, over its right and bottom edges, the bars.
    Grid root;
    auto& s = state_of<ScrollState>(*node_);
    s.presenter = make_node(ScrollContentPresenter::class_info());
    state_of<PartData>(*s.presenter).viewer = node_;
    s.vertical_bar = make_bar(*node_, Orientation::Vertical);
    s.horizontal_bar = make_bar(*node_, Orientation::Horizontal);
    insert_child(self(root), 0, s.presenter);
    insert_child(self(root), 1, s.vertical_bar);
    insert_child(self(root), 2, s.horizontal_bar);
    set_single_child(*node_, root.node());
}

double ScrollViewer::HorizontalOffset() const { return state_of<ScrollState>(self(*this)).h; }
double ScrollViewer::VerticalOffset() const { return state_of<ScrollState>(self(*this)).v; }
double ScrollViewer::ExtentWidth() const { return state_of<ScrollState>(self(*this)).extent_w; }
double ScrollViewer::ExtentHeight() const { return state_of<ScrollState>(self(*this)).extent_h; }
double ScrollViewer::ViewportWidth() const { return state_of<ScrollState>(self(*this)).viewport_w; }
double ScrollViewer::ViewportHeight() const { return state_of<ScrollState>(self(*this)).viewport_h; }
double ScrollViewer::ScrollableWidth() const {
    auto& s = state_of<ScrollState>(self(*this));
    return scrollable(s.extent_w, s.viewport_w);
}
double ScrollViewer::ScrollableHeight() const {
    auto& s = state_of<ScrollState>(self(*this));
    return scrollable(s.extent_h, s.viewport_h);
}
double ScrollViewer::ZoomFactor() const { return state_of<ScrollState>(self(*this)).zoom; }

bool ScrollViewer::ChangeView(const Windows::Foundation::IReference<double>& horizontal_offset,
                              const Windows::Foundation::IReference<double>& vertical_offset,
                              const Windows::Foundation::IReference<float>& zoom_factor,
                              bool disable_animation) const {
    Node& n = self(*this);
    take_member_fault(n, "ChangeView");
    if (take_view_refusal(n)) return false;
    auto& s = state_of<ScrollState>(n);
    double zoom = s.moving ? s.to_zoom : s.zoom;
    if (zoom_factor) {
        if (get_as<muxc::ZoomMode>(n, P_ScrollViewer_ZoomMode) == muxc::ZoomMode::Disabled) return false;
        zoom = std::clamp(static_cast<double>(zoom_factor.Value()), get_as<double>(n, P_ScrollViewer_MinZoomFactor),
                          get_as<double>(n, P_ScrollViewer_MaxZoomFactor));
    }
    // An absent offset keeps the view shown now: a new change stops a running one where it is.
    double h = horizontal_offset ? horizontal_offset.Value() : s.h;
    double v = vertical_offset ? vertical_offset.Value() : s.v;
    ask_view(n, h, v, zoom, !disable_animation);
    return true;
}

YAT_XAML_EVENT_IMPL(ScrollViewer, ViewChangedHandler, ScrollViewerViewChangedEventArgs, ViewChanged)
YAT_XAML_EVENT_IMPL(ScrollViewer, ViewChangingHandler, ScrollViewerViewChangingEventArgs, ViewChanging)
YAT_XAML_EVENT_IMPL(ScrollViewer, ManipulationHandler, IInspectable, DirectManipulationStarted)
YAT_XAML_EVENT_IMPL(ScrollViewer, ManipulationHandler, IInspectable, DirectManipulationCompleted)

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
