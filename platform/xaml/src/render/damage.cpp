// The changes an island notes of its picture: where each changed element was
// painted before, subtrees taken out to compare with what takes their place,
// and the looks (hover, press, focus, caret) that change alone. Where an
// element is painted is measured here too, for the moves and frames beside.
#include "render/render.hpp"

#include <algorithm>

#include "graphics/graphics.hpp"
#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "navigation/composites.hpp"
#include "popups/menus.hpp"
#include "render/composition_paint.hpp"
#include "render/damage.hpp"
#include "render/painted.hpp"
#include "text/text_box.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;

namespace {

// More changed elements than this in one frame and the whole picture is cheaper than their walks.
constexpr std::size_t kMaxChangedElements = 48;
// A subtree taken out that paints over this much of the island (square
// pixels) is compared with what takes its place before either is drawn: a
// column built afresh for another item mostly paints what it painted before,
// and walking it costs less than drawing it.
constexpr double kComparedArea = 200 * 200;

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

// What the viewports `element` lies in show, in island coordinates.
gfx::Rect visible_area(const Node& element) {
    gfx::Rect area{-1e6, -1e6, 2e6, 2e6};
    for (NodePtr at = parent_of(element); at && !class_is(*at, prim::Popup::class_info()); at = parent_of(*at))
        if (class_is(*at, muxc::ScrollContentPresenter::class_info()))
            area = common(area, mapped(element_transform(*at), {0, 0, at->layout.w, at->layout.h}));
    return area;
}

bool lies_in(const Node& n, const Node& subtree) {
    for (const Node* at = &n; at; at = at->parent.lock().get())
        if (at == &subtree) return true;
    return false;
}

// What `n`'s children and what lies below them paint, added to `box` in `n`'s
// coordinates: not walked below a box the paint clips it to (a list's or a
// pane's content in its scroll viewer).
void add_children_box(const Node& n, gfx::Rect& box, const Node* focused) {
    for (const NodePtr& c : n.children) {
        if (!is_element(*c) || collapsed(*c)) continue;
        gfx::Rect own = own_painted_box(*c, focused);
        if (!paints_below_in_its_box(*c)) add_children_box(*c, own, focused);
        box = united(box, mapped(local_transform(*c), own));
    }
}

}  // namespace

bool is_element(const Node& n) { return class_is(n, mux::UIElement::class_info()); }

gfx::Rect common(const gfx::Rect& a, const gfx::Rect& b) {
    const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::max(0.0, std::min(a.x + a.width, b.x + b.width) - x),
            std::max(0.0, std::min(a.y + a.height, b.y + b.height) - y)};
}

gfx::Matrix element_transform(const Node& element) { return local_transform(element).then(parent_transform(element)); }

std::vector<PaintedRecord> painting_of(const Node& element, Node& island) {
    return record_painting(island_data(island), element, parent_transform(element), visible_area(element));
}

gfx::Rect painted_bounds(const Node& element, bool subtree) {
    NodePtr island = element.live ? island_of(element) : nullptr;
    const Node* focused = island ? island_data(*island).focused.get() : nullptr;
    gfx::Rect box = own_painted_box(element, focused);
    if (subtree && !paints_below_in_its_box(element)) add_children_box(element, box, focused);
    gfx::Rect painted = mapped(element_transform(element), box);
    // Nothing of it shows outside the viewports of the scroll viewers it lies in.
    for (NodePtr at = parent_of(element); at && !class_is(*at, prim::Popup::class_info()); at = parent_of(*at))
        if (class_is(*at, muxc::ScrollContentPresenter::class_info()))
            painted = common(painted, mapped(element_transform(*at), {0, 0, at->layout.w, at->layout.h}));
    return painted;
}

std::size_t elements_in(const Node& n, std::size_t limit) {
    std::size_t count = 1;
    for (const NodePtr& c : n.children) {
        if (count > limit) break;
        count += elements_in(*c, limit - count);
    }
    return count;
}

namespace {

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
    forget_kept_painting(state, element);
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

// The kept painting of `child`, when it still paints it where it stands.
std::optional<std::vector<PaintedRecord>> take_kept_painting(PaintedState& state, Node& island, const Node& child) {
    if (!state.kept || state.kept->subtree.lock().get() != &child) return std::nullopt;
    KeptPainting& kept = *state.kept;
    const IslandData& data = island_data(island);
    const Node* focused = data.focused && data.focused->live ? data.focused.get() : nullptr;
    // The looks it was painted with: a caret blinking in it notes no change of it.
    if (kept.anywhere != changes_anywhere || kept.focused != focused || kept.window_focused != data.window_focused ||
        (focused && lies_in(*focused, child)) || kept.transform != element_transform(child) ||
        kept.visible != visible_area(child))
        return std::nullopt;
    std::vector<PaintedRecord> painted = std::move(kept.painted);
    state.kept.reset();
    return painted;
}

}  // namespace

void keep_painting(Node& island, const NodePtr& subtree, std::vector<PaintedRecord> painted) {
    auto& state = state_of<PaintedState>(island);
    const IslandData& data = island_data(island);
    state.kept = KeptPainting{subtree,
                              std::move(painted),
                              element_transform(*subtree),
                              visible_area(*subtree),
                              changes_anywhere,
                              data.focused && data.focused->live ? data.focused.get() : nullptr,
                              data.window_focused};
}

void forget_kept_painting(PaintedState& state, const Node& n) {
    if (!state.kept) return;
    NodePtr kept = state.kept->subtree.lock();
    if (!kept || lies_in(n, *kept) || lies_in(*kept, n)) state.kept.reset();
}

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
    std::optional<std::vector<PaintedRecord>> painted = take_kept_painting(state, *island, child);
    forget_kept_painting(state, child);
    if (!painted) painted = painting_of(child, *island);
    state.departed.push_back({parent.me, index, parent.children.size(), std::move(*painted), before});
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
    if (paints_below_in_its_box(n) || render_transform_of(n)) return true;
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
    forget_kept_painting(state_of<PaintedState>(*island), box);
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

}  // namespace xaml::impl
