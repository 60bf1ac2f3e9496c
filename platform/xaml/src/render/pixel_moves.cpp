// The moves a scroll makes of pixels an island's picture already shows: a
// band of children moved whole by whole pixels is copied within the window,
// and only what the move uncovers, and what lies over or among the moving
// children, is drawn again. Anything that would not look the same moved is
// refused, and the caller notes its change as any other.
#include "render/render.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "navigation/composites.hpp"
#include "popups/menus.hpp"
#include "render/composition_paint.hpp"
#include "render/damage.hpp"
#include "render/painted.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;

namespace {

bool meets(const gfx::Rect& a, const gfx::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
gfx::Rect moved_by(gfx::Rect r, double dx, double dy) { return {r.x + dx, r.y + dy, r.width, r.height}; }

// Whether what `a` paints of its own (under its children) is the same at every
// pixel of `area` (island coordinates), so pixels moved within it stay right.
// Only the plain containers a list lies in; any other look is not known to.
bool paints_evenly_under(const Node& a, const gfx::Rect& area, const Node* focused) {
    // A clip across the pixels moved would take some over its edge.
    if (has_element_visual(a)) return false;
    const gfx::Matrix m = element_transform(a);
    if (auto clip = get_as<media::RectangleGeometry>(a, P_UIElement_Clip)) {
        const auto r = clip.Rect();
        if (!holds(mapped(m, {r.X, r.Y, r.Width, r.Height}), area)) return false;
    }
    // Nothing of its own there (a canvas whose children stand outside it).
    if (!meets(mapped(m, own_painted_box(a, focused)), area)) return true;
    if (nav_pane_scroller_lies_over_content(a) || is_row(a)) return false;
    double rim = 0;  // how far in from its edges its rim and its corners reach
    if (class_is(a, muxc::Border::class_info())) {
        if (is_flyout_presenter(a)) return false;
        const mux::Thickness t = get_as<mux::Thickness>(a, P_Border_BorderThickness);
        const mux::CornerRadius r = get_as<mux::CornerRadius>(a, P_Border_CornerRadius);
        rim = std::max({t.Left, t.Top, t.Right, t.Bottom}) +
              std::max({r.TopLeft, r.TopRight, r.BottomRight, r.BottomLeft});
    } else if (class_is(a, muxc::Control::class_info())) {
        if (class_is(a, prim::ButtonBase::class_info()) || class_is(a, muxc::TextBox::class_info()) ||
            class_is(a, muxc::PasswordBox::class_info()) || class_is(a, muxc::InfoBadge::class_info()))
            return false;
        const mux::Thickness t = get_as<mux::Thickness>(a, P_Control_BorderThickness);
        const mux::CornerRadius r = get_as<mux::CornerRadius>(a, P_Control_CornerRadius);
        rim = std::max({t.Left, t.Top, t.Right, t.Bottom}) +
              std::max({r.TopLeft, r.TopRight, r.BottomRight, r.BottomLeft});
    } else if (!class_is(a, muxc::Panel::class_info()) &&
               !class_is(a, muxc::ScrollContentPresenter::class_info())) {
        return false;
    }
    return holds(mapped(m, {rim, rim, a.layout.w - 2 * rim, a.layout.h - 2 * rim}), area);
}

bool is_whole(double v) { return v == std::round(v); }

}  // namespace

bool note_children_moved(Node& holder, gfx::Rect band, double dx, double dy, std::span<const Node* const> moving) {
    if (!holder.live || !is_whole(dx) || !is_whole(dy) || moving.empty()) return false;
    NodePtr island = island_of(holder);
    if (!island) return false;
    auto& state = state_of<PaintedState>(*island);
    IslandData& data = island_data(*island);
    const double s = data.scale;
    // Pixels move whole: a move or viewport that is not whole pixels at the scale is drawn anew.
    if (!is_whole(dx * s) || !is_whole(dy * s)) return false;
    // All of it is drawn again anyway; an open popup lies over everything.
    if (state.whole || state.seen_anywhere != changes_anywhere || !open_popups(data).empty()) return false;
    const gfx::Matrix m = element_transform(holder);
    if (m.m11 != 1 || m.m12 != 0 || m.m21 != 0 || m.m22 != 1) return false;
    gfx::Rect box = mapped(m, band);
    // What shows of it: nothing outside the viewports it lies in.
    for (NodePtr at = parent_of(holder); at && !class_is(*at, prim::Popup::class_info()); at = parent_of(*at))
        if (class_is(*at, muxc::ScrollContentPresenter::class_info()))
            box = common(box, mapped(element_transform(*at), {0, 0, at->layout.w, at->layout.h}));
    // The whole pixels of the box: those at a fractional edge mix it with what lies beside.
    const RECT pixels{static_cast<LONG>(std::ceil(box.x * s)), static_cast<LONG>(std::ceil(box.y * s)),
                      static_cast<LONG>(std::floor((box.x + box.width) * s)),
                      static_cast<LONG>(std::floor((box.y + box.height) * s))};
    const gfx::Rect area{pixels.left / s, pixels.top / s, (pixels.right - pixels.left) / s,
                         (pixels.bottom - pixels.top) / s};
    if (area.width <= std::abs(dx) || area.height <= std::abs(dy)) return false;
    const Node* focused = data.focused.get();
    // What is painted under the moving children must look the same wherever
    // it moves to, and what is painted over them, or among them without
    // moving, is drawn again where it was and where the move took its pixels.
    if (!paints_evenly_under(holder, area, focused)) return false;
    std::vector<gfx::Rect> over;
    for (const NodePtr& c : holder.children)
        if (is_element(*c) && !collapsed(*c) && std::ranges::find(moving, c.get()) == moving.end())
            if (const gfx::Rect bounds = painted_bounds(*c); meets(bounds, area)) over.push_back(bounds);
    const Node* below = &holder;
    for (NodePtr at = parent_of(holder); at; below = at.get(), at = parent_of(*at)) {
        if (class_is(*at, prim::Popup::class_info())) return false;
        if (!paints_evenly_under(*at, area, focused)) return false;
        bool after = false;
        for (const Node* c : paint_order(*at)) {
            if (c == below) {
                after = true;
                continue;
            }
            if (!is_element(*c) || collapsed(*c)) continue;
            const gfx::Rect bounds = painted_bounds(*c);
            if (!meets(bounds, area)) continue;
            if (!after) return false;
            over.push_back(bounds);
        }
        if (at == island->me.lock() || at.get() == data.content.get()) break;
    }
    ++changes;
    // The moved children note no change of their own.
    forget_kept_painting(state, holder);
    yat::platform::win32::scroll_picture(data.host, pixels, static_cast<int>(dx * s), static_cast<int>(dy * s));
    // The old pixels of parts to be drawn again moved along.
    const std::size_t waiting = state.damage.size();
    for (std::size_t i = 0; i < waiting; ++i)
        if (meets(state.damage[i], area))
            state.damage.push_back(common(moved_by(common(state.damage[i], area), dx, dy), area));
    for (const gfx::Rect& r : over) {
        state.damage.push_back(r);
        state.damage.push_back(common(moved_by(common(r, area), dx, dy), area));
    }
    // The strips the move uncovered, and the box's fractional edges.
    if (dy > 0) state.damage.push_back({area.x, area.y, area.width, dy});
    if (dy < 0) state.damage.push_back({area.x, area.y + area.height + dy, area.width, -dy});
    if (dx > 0) state.damage.push_back({area.x, area.y, dx, area.height});
    if (dx < 0) state.damage.push_back({area.x + area.width + dx, area.y, -dx, area.height});
    if (box.x != area.x || box.y != area.y || box.width != area.width || box.height != area.height) {
        state.damage.push_back({box.x, box.y, box.width, area.y - box.y});
        state.damage.push_back({box.x, area.y + area.height, box.width, box.y + box.height - area.y - area.height});
        state.damage.push_back({box.x, box.y, area.x - box.x, box.height});
        state.damage.push_back({area.x + area.width, box.y, box.x + box.width - area.x - area.width, box.height});
    }
    return true;
}

bool holds(const gfx::Rect& outer, const gfx::Rect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

bool note_content_scrolled(Node& presenter, double dx, double dy) {
    std::vector<const Node*> content;
    for (const NodePtr& c : presenter.children) content.push_back(c.get());
    return note_children_moved(presenter, {0, 0, presenter.layout.w, presenter.layout.h}, dx, dy, content);
}

}  // namespace xaml::impl
