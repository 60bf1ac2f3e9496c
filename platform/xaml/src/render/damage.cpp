// The damage an island keeps of its picture: where each change was painted
// before and is painted after, the moves a scroll makes of pixels already
// shown, and the parts each frame hands the window layer.
#include "render/render.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>

#include "graphics/graphics.hpp"
#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "navigation/composites.hpp"
#include "popups/menus.hpp"
#include "render/composition_paint.hpp"
#include "render/painted.hpp"
#include "text/text_box.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;

namespace {

// Every change on the thread counts: a brush's colour is not in any tree, yet it is painted.
thread_local std::uint64_t changes = 0;
// Changes whose place is not known: each island of the thread draws all of its picture again.
thread_local std::uint64_t changes_anywhere = 0;

// More changed elements than this in one frame and the whole picture is cheaper than their walks.
constexpr std::size_t kMaxChangedElements = 48;
// A subtree taken out that paints over this much of the island (square
// pixels) is compared with what takes its place before either is drawn: a
// column built afresh for another item mostly paints what it painted before,
// and walking it costs less than drawing it.
constexpr double kComparedArea = 200 * 200;
// A subtree of more elements than this is not compared: its walk would cost
// more than it may save.
constexpr std::size_t kMaxComparedElements = 1500;

// A subtree taken out of a parent in sight, with what it painted, until the
// frame compares it with the child found at its place then.
struct Departure {
    std::weak_ptr<Node> parent;
    std::size_t index = 0;
    std::size_t siblings = 0;  // the parent's children with it
    std::vector<PaintedRecord> painted;
    gfx::Rect before;  // where all of it was painted
};

struct PaintedState {
    std::uint64_t seen = 0;
    std::uint64_t seen_anywhere = 0;
    std::uint64_t drawn = 0;
    // Since the last frame: where changed elements were painted, and the
    // elements, to find where they are painted now.
    std::vector<gfx::Rect> damage;
    // With whether what lies below them is drawn again too.
    std::vector<std::pair<std::weak_ptr<Node>, bool>> changed;
    std::unordered_map<const Node*, std::size_t> changed_at;  // where each is in `changed`
    std::vector<std::weak_ptr<Node>> in_parts;  // text boxes that find their own damage
    std::vector<Departure> departed;
    std::size_t in_sight = 0;  // of the changed elements, those painted where they show
    bool whole = false;
};

bool is_element(const Node& n) { return class_is(n, mux::UIElement::class_info()); }

gfx::Rect common(const gfx::Rect& a, const gfx::Rect& b) {
    const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::max(0.0, std::min(a.x + a.width, b.x + b.width) - x),
            std::max(0.0, std::min(a.y + a.height, b.y + b.height) - y)};
}

// The transform from the coordinates of `element`'s parent to the island's.
gfx::Matrix parent_transform(const Node& element) {
    gfx::Matrix m;
    for (NodePtr at = parent_of(element); at; at = parent_of(*at)) {
        if (class_is(*at, prim::Popup::class_info())) {
            auto [x, y] = origin_of(*at);
            return m.then(gfx::Matrix::translation(x, y));
        }
        m = m.then(local_transform(*at));
    }
    return m;
}

// The transform from `element`'s own coordinates to the island's, as
// paint_node and paint_island compose it: the places and render transforms of
// the element and its ancestors, up to the open popup they lie in or the content.
gfx::Matrix element_transform(const Node& element) { return local_transform(element).then(parent_transform(element)); }

// What the viewports `element` lies in show, in island coordinates.
gfx::Rect visible_area(const Node& element) {
    gfx::Rect area{-1e6, -1e6, 2e6, 2e6};
    for (NodePtr at = parent_of(element); at && !class_is(*at, prim::Popup::class_info()); at = parent_of(*at))
        if (class_is(*at, muxc::ScrollContentPresenter::class_info()))
            area = common(area, mapped(element_transform(*at), {0, 0, at->layout.w, at->layout.h}));
    return area;
}

std::vector<PaintedRecord> painting_of(const Node& element, Node& island) {
    return record_painting(island_data(island), element, parent_transform(element), visible_area(element));
}

// What `n`'s children and what lies below them paint, added to `box` in `n`'s coordinates.
void add_children_box(const Node& n, gfx::Rect& box, const Node* focused) {
    for (const NodePtr& c : n.children) {
        if (!is_element(*c) || collapsed(*c)) continue;
        gfx::Rect own = own_painted_box(*c, focused);
        add_children_box(*c, own, focused);
        box = united(box, mapped(local_transform(*c), own));
    }
}

// Where `element` (and with `subtree` what lies below it) is painted now, in island coordinates.
gfx::Rect painted_bounds(const Node& element, bool subtree = true) {
    NodePtr island = element.live ? island_of(element) : nullptr;
    const Node* focused = island ? island_data(*island).focused.get() : nullptr;
    gfx::Rect box = own_painted_box(element, focused);
    if (subtree) add_children_box(element, box, focused);
    gfx::Rect painted = mapped(element_transform(element), box);
    // Nothing of it shows outside the viewports of the scroll viewers it lies in.
    for (NodePtr at = parent_of(element); at && !class_is(*at, prim::Popup::class_info()); at = parent_of(*at))
        if (class_is(*at, muxc::ScrollContentPresenter::class_info()))
            painted = common(painted, mapped(element_transform(*at), {0, 0, at->layout.w, at->layout.h}));
    return painted;
}

// A change whose place in the picture is not known; out of line, as the one
// place to look for why a frame drew all of its picture.
[[gnu::noinline]] void note_change_anywhere() { ++changes_anywhere; }

// A change of what is not known to lie where: it may change what any element
// needs, too, so every one is laid out again.
void note_unplaced_change() {
    invalidate_every_layout();
    note_change_anywhere();
}

// Notes where `element` is painted now, and that it changed; past so many
// changed elements in sight, the island's whole picture is to be drawn.
void note_changed_element(Node& element, bool with_subtree) {
    if (!is_element(element)) return note_unplaced_change();  // a brush, a transform: used who knows where
    // An element in no live tree is painted nowhere; being added to one is a change of its own.
    if (!element.live) return;
    NodePtr island = island_of(element);
    if (!island) return note_unplaced_change();
    auto& state = state_of<PaintedState>(*island);
    if (state.whole) return;
    NodePtr me = element.me.lock();
    // The entry of `n` in this frame's changes, if it has one (not of another
    // element made where a gone one was).
    const auto entry_of = [&](const Node& n) -> std::pair<std::weak_ptr<Node>, bool>* {
        auto at = state.changed_at.find(&n);
        if (at == state.changed_at.end()) return nullptr;
        auto& entry = state.changed[at->second];
        return entry.first.lock().get() == &n ? &entry : nullptr;
    };
    // Its place before this frame is noted already, the subtree's too when it is wanted now.
    auto* noted = entry_of(element);
    if (noted && (noted->second || !with_subtree)) return;
    // So it is when it lies in a subtree noted whole this frame: where it was
    // then and where it is after the frame's layout are that subtree's (an
    // element of a new subtree is arranged for the first time). A popup's
    // child is painted where the popup is opened, not where its parent is.
    for (NodePtr a = parent_of(element); a && !class_is(*a, prim::Popup::class_info()); a = parent_of(*a))
        if (auto* above = entry_of(*a); above && above->second) return;
    const gfx::Rect before = painted_bounds(element, with_subtree);
    // Rows realised beyond a list's viewport cost a walk but no drawing: only
    // the elements in sight count towards those a frame draws one by one.
    const bool in_sight = before.width > 0 && before.height > 0;
    if ((in_sight && ++state.in_sight >= kMaxChangedElements) || state.changed.size() >= 4 * kMaxChangedElements) {
        note_change_anywhere();
        state.whole = true;
        state.damage.clear();
        state.changed.clear();
        state.changed_at.clear();
        state.departed.clear();
        return;
    }
    if (in_sight) state.damage.push_back(before);
    if (noted) {
        noted->second = true;
    } else {
        state.changed_at[&element] = state.changed.size();
        state.changed.emplace_back(me, with_subtree);
    }
}

}  // namespace

void note_picture_change() {
    ++changes;
    note_unplaced_change();
    wake_frames();
}

void note_picture_change_in(Node& element) {
    ++changes;
    note_changed_element(element, true);
    wake_frames();
}

namespace {
bool lies_in(const Node& n, const Node& subtree) {
    for (const Node* at = &n; at; at = at->parent.lock().get())
        if (at == &subtree) return true;
    return false;
}

std::size_t elements_in(const Node& n, std::size_t limit) {
    std::size_t count = 1;
    for (const NodePtr& c : n.children) {
        if (count > limit) break;
        count += elements_in(*c, limit - count);
    }
    return count;
}

// Whether what `child` paints now may not be what the picture shows of it:
// a change noted in it, or over it whole, since the last frame.
bool changed_since_shown(const PaintedState& state, const Node& child) {
    for (const auto& [w, subtree] : state.changed)
        if (NodePtr n = w.lock(); n && (lies_in(*n, child) || (subtree && lies_in(child, *n)))) return true;
    return std::ranges::any_of(state.in_parts, [&](const auto& w) {
        NodePtr n = w.lock();
        return n && lies_in(*n, child);
    });
}
}  // namespace

void note_child_leaving(Node& parent, std::size_t index, Node& child) {
    if (!child.live) return;
    NodePtr island = is_element(child) ? island_of(child) : nullptr;
    if (!island) return note_picture_change_in(child);
    auto& state = state_of<PaintedState>(*island);
    // Drawn whole anyway, too small or large to gain, or not known to show what it paints now.
    if (state.whole || state.seen_anywhere != changes_anywhere) return note_picture_change_in(child);
    const gfx::Rect before = painted_bounds(child);
    if (before.width * before.height < kComparedArea || elements_in(child, kMaxComparedElements) > kMaxComparedElements ||
        changed_since_shown(state, child))
        return note_picture_change_in(child);
    ++changes;
    state.departed.push_back({parent.me, index, parent.children.size(), painting_of(child, *island), before});
    wake_frames();
}

namespace {
// Whether `n` paints nothing of its own at any size: a plain container with no
// fill, rim, focus ring or visual, whose children paint themselves.
bool paints_nothing_itself(const Node& n, const Node* focused) {
    if (&n == focused || has_element_visual(n)) return false;
    const auto brush = [&](const PropertyInfo& p) { return brush_color(effective(n, p)).has_value(); };
    if (class_is(n, muxc::Panel::class_info()))
        return !brush(P_Panel_Background) && !nav_pane_lies_over_content(n) && !nav_pane_scroller_lies_over_content(n);
    if (class_is(n, muxc::Border::class_info()))
        return !brush(P_Border_Background) && !brush(P_Border_BorderBrush) && !is_flyout_presenter(n);
    if (class_is(n, muxc::ScrollViewer::class_info()) || class_is(n, muxc::SwipeControl::class_info()))
        return !brush(P_Control_Background) && !brush(P_Control_BorderBrush);
    return class_is(n, muxc::ScrollContentPresenter::class_info());
}

// Whether what lies below `n` shows otherwise at another size of `n`: clipped
// to its box or its rim, scaled to it, or turned about a point of its size.
bool size_shapes_what_lies_below(const Node& n) {
    if (class_is(n, muxc::ScrollContentPresenter::class_info()) || class_is(n, muxc::Viewbox::class_info()) ||
        render_transform_of(n))
        return true;
    if (!class_is(n, muxc::Border::class_info())) return false;
    const mux::CornerRadius r = get_as<mux::CornerRadius>(n, P_Border_CornerRadius);
    return r.TopLeft != 0 || r.TopRight != 0 || r.BottomRight != 0 || r.BottomLeft != 0;
}
}  // namespace

void note_resized(Node& element) {
    ++changes;
    NodePtr island = element.live ? island_of(element) : nullptr;
    const Node* focused = island ? island_data(*island).focused.get() : nullptr;
    // Its children were arranged in it again: each that moved or changed noted itself.
    const bool below = size_shapes_what_lies_below(element);
    if (below || !paints_nothing_itself(element, focused)) note_changed_element(element, below);
    wake_frames();
}

void note_parts_changed(Node& box) {
    ++changes;
    wake_frames();
    NodePtr island = box.live ? island_of(box) : nullptr;
    if (!island) return;  // shown again, it is drawn whole
    auto& parts = state_of<PaintedState>(*island).in_parts;
    NodePtr me = box.me.lock();
    if (std::ranges::none_of(parts, [&](const auto& w) { return w.lock() == me; })) parts.push_back(me);
}

namespace {
// The pointer's look (its hover or its press) left the elements of `from`
// and its ancestors for those of `to`: only the elements that gained or lost
// it (the ancestors both share keep theirs), and of those the buttons and
// rows, paint_node giving no other a hover or pressed look (a scroll viewer
// the pointer comes onto looks the same).
void note_pointer_look_moved(const NodePtr& from, const NodePtr& to) {
    ++changes;
    std::vector<const Node*> left = from ? with_ancestors(from) : std::vector<const Node*>{};
    std::vector<const Node*> entered = to ? with_ancestors(to) : std::vector<const Node*>{};
    auto note = [](const Node* n, const std::vector<const Node*>& other) {
        if (std::ranges::find(other, n) == other.end() &&
            (class_is(*n, prim::ButtonBase::class_info()) || is_row(*n)))
            note_changed_element(const_cast<Node&>(*n), false);
    };
    for (const Node* n : left) note(n, entered);
    for (const Node* n : entered) note(n, left);
    wake_frames();
}
}  // namespace

void note_hover_moved(const NodePtr& from, const NodePtr& to) { note_pointer_look_moved(from, to); }

void note_press_moved(const NodePtr& from, const NodePtr& to) { note_pointer_look_moved(from, to); }

void note_focus_moved(const NodePtr& from, const NodePtr& to) {
    ++changes;
    // Each where it is painted while it holds the focus (its ring beyond its
    // box) and where it is painted after.
    if (from) note_changed_element(*from, false);
    if (to && to != from) note_changed_element(*to, false);
    wake_frames();
}

void note_repaint(IslandData& island) {
    island.repaint = true;
    if (!island.focused) return;
    Node& box = *island.focused;
    NodePtr owner = box.live ? island_of(box) : nullptr;
    const bool text = class_is(box, muxc::TextBox::class_info()) || class_is(box, muxc::PasswordBox::class_info());
    if (!owner || !text) return note_changed_element(box, false);
    // The caret's bar alone: the text around it stays as it was.
    auto& state = state_of<PaintedState>(*owner);
    if (state.whole) return;
    const gfx::Rect bar = text_box_caret_box(box);
    state.damage.push_back(mapped(element_transform(box), bar));
}

std::uint64_t picture_change_count() { return changes; }

void note_frame_wanted() {
    ++changes;
    wake_frames();
}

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

// The window's pixels, as RECTs the window layer takes, that show all of an
// island rectangle at `scale`.
RECT pixels_of(const gfx::Rect& r, double scale) {
    return {static_cast<LONG>(std::floor(r.x * scale)), static_cast<LONG>(std::floor(r.y * scale)),
            static_cast<LONG>(std::ceil((r.x + r.width) * scale)),
            static_cast<LONG>(std::ceil((r.y + r.height) * scale))};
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

void attach_painting(Node& island) {
    IslandData& data = island_data(island);
    std::weak_ptr<Node> weak = island.me;
    yat::platform::win32::set_paint_source(data.host, [weak](std::uint32_t* pixels, int width, int height, UINT,
                                                             std::span<const RECT> damage) {
        NodePtr shown = weak.lock();
        if (!shown) return;
        IslandData& data = island_data(*shown);
        // One part the size of the picture gains nothing from knowing where subtrees paint.
        const bool all = damage.size() == 1 && damage[0].left <= 0 && damage[0].top <= 0 &&
                         damage[0].right >= width && damage[0].bottom >= height;
        std::optional<PaintedExtents> measured;
        if (!all) measured.emplace(data);
        for (const RECT& r : damage) {  // each under a clip of its own, as the window layer asks
            gfx::Painter p(pixels, width, height);
            p.clip(gfx::Rect{static_cast<double>(r.left), static_cast<double>(r.top),
                             static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)});
            // At the scale the island was laid out at: text, strokes and shapes
            // drawn at the device's resolution.
            if (data.scale != 1) p.transform(gfx::Matrix::scaling(data.scale, data.scale));
            paint_island(data, p, measured ? &*measured : nullptr);
        }
    }, [weak](const RECT& part) {
        NodePtr shown = weak.lock();
        return shown && paints_opaquely_over(island_data(*shown),
                                             gfx::Rect{static_cast<double>(part.left), static_cast<double>(part.top),
                                                       static_cast<double>(part.right - part.left),
                                                       static_cast<double>(part.bottom - part.top)});
    });
    // Out of sight the caret rests; in sight again it blinks on.
    yat::platform::win32::watch_picture_seen(data.host, [] { wake_frames(); });
}

void frame_painted(Node& island) {
    auto& state = state_of<PaintedState>(island);
    IslandData& data = island_data(island);
    if (state.seen == changes && !data.repaint) return;
    state.seen = changes;
    data.repaint = false;
    const bool anywhere = state.seen_anywhere != changes_anywhere;
    state.seen_anywhere = changes_anywhere;
    std::vector<gfx::Rect> damage = std::move(state.damage);
    std::vector<std::pair<std::weak_ptr<Node>, bool>> changed = std::move(state.changed);
    std::vector<std::weak_ptr<Node>> in_parts = std::move(state.in_parts);
    std::vector<Departure> departed = std::move(state.departed);
    // Both taken now: a frame drawn whole for a change anywhere must not leave
    // the next one to be drawn whole again.
    const bool noted_whole = std::exchange(state.whole, false);
    bool whole = anywhere || noted_whole;
    state.damage.clear();
    state.changed.clear();
    state.changed_at.clear();
    state.in_parts.clear();
    state.departed.clear();
    state.in_sight = 0;
    // Asked even when all is drawn: each box's record of its changes starts afresh.
    for (const auto& w : in_parts) {
        NodePtr n = w.lock();
        if (!n) continue;
        std::optional<std::vector<gfx::Rect>> parts = text_box_damage(*n);
        if (!n->live || island_of(*n).get() != &island) continue;  // gone: its old place is noted
        if (!parts) {
            changed.emplace_back(w, true);
            continue;
        }
        const gfx::Matrix to_island = element_transform(*n);
        for (const gfx::Rect& r : *parts) damage.push_back(mapped(to_island, r));  // each with its own margin
    }
    // A subtree taken out and the one put in its place draw again only the
    // elements whose painting differs, where each painted and paints now.
    std::vector<const Node*> compared;
    if (!whole)
        for (const Departure& d : departed) {
            NodePtr parent = d.parent.lock();
            const auto shared = std::ranges::count_if(departed, [&](const Departure& o) { return o.parent.lock() == parent; });
            NodePtr now = parent && parent->live && island_of(*parent).get() == &island && shared == 1 &&
                                  parent->children.size() == d.siblings
                              ? parent->children[d.index]
                              : nullptr;
            // Only a child put in this frame, drawn whole after its layout.
            const bool fresh = now && std::ranges::any_of(changed, [&](const auto& c) {
                return c.second && c.first.lock() == now;
            });
            std::vector<PaintedRecord> painted;
            if (fresh && now->live && elements_in(*now, kMaxComparedElements) <= kMaxComparedElements)
                painted = painting_of(*now, island);
            const bool same_shape = painted.size() == d.painted.size() &&
                                    std::ranges::equal(painted, d.painted, [](const auto& a, const auto& b) {
                                        return a.cls == b.cls && a.end == b.end;
                                    });
            if (!same_shape) {
                damage.push_back(d.before);
                continue;
            }
            compared.push_back(now.get());
            for (std::size_t i = 0; i < painted.size(); ++i)
                if (painted[i].digest != d.painted[i].digest) {
                    damage.push_back(d.painted[i].bounds);
                    damage.push_back(painted[i].bounds);
                }
        }
    // Where the changed elements are painted now, after this frame's layout.
    for (const auto& [w, subtree] : changed) {
        NodePtr n = w.lock();
        if (!n || !n->live || island_of(*n).get() != &island) continue;  // gone: its old place is noted
        if (subtree && std::ranges::find(compared, n.get()) != compared.end()) continue;
        damage.push_back(painted_bounds(*n, subtree));
    }
    if (!whole && damage.empty()) return;
    ++state.drawn;
    if (whole) return yat::platform::win32::invalidate_picture(data.host);
    for (const gfx::Rect& r : damage) yat::platform::win32::invalidate_picture(data.host, pixels_of(r, data.scale));
}

std::uint64_t frames_drawn(Node& island) { return state_of<PaintedState>(island).drawn; }

}  // namespace xaml::impl
