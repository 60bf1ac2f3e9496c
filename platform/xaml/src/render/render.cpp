// The render pass of the stand-in: backgrounds, borders with corner radii,
// rectangles, text in its Foreground, opacity and the clips Borders make.
#include "render/render.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "graphics/canvas_hooks.hpp"
#include "render/composition_paint.hpp"
#include "graphics/graphics.hpp"
#include "layout/layout.hpp"
#include "navigation/composites.hpp"
#include "popups/menus.hpp"
#include "model/properties.hpp"
#include "layout/scrolling.hpp"
#include "text/text_box.hpp"
#include "render/theme_look.hpp"
#include "values/value_controls.hpp"
#include "yat/platform/gfx/text.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace shapes = Microsoft::UI::Xaml::Shapes;
namespace media = Microsoft::UI::Xaml::Media;

namespace {

// Every change on the thread counts: a brush's colour is not in any tree, yet it is painted.
thread_local std::uint64_t changes = 0;
// Changes whose place is not known: each island of the thread draws all of its picture again.
thread_local std::uint64_t changes_anywhere = 0;

// More changed elements than this in one frame and the whole picture is cheaper than their walks.
constexpr std::size_t kMaxChangedElements = 48;
// What painting adds outside an element's box: a control's focus ring, a flyout's shadow.
constexpr double kFocusRingOverhang = 3;
constexpr double kShadowOverhang = 10;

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
    std::size_t in_sight = 0;  // of the changed elements, those painted where they show
    bool whole = false;
};

bool is_element(const Node& n) { return class_is(n, mux::UIElement::class_info()); }

gfx::Rect united(gfx::Rect a, gfx::Rect b) {
    if (a.width <= 0 || a.height <= 0) return b;
    double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

gfx::Rect widened(gfx::Rect r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

gfx::Rect common(const gfx::Rect& a, const gfx::Rect& b) {
    const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::max(0.0, std::min(a.x + a.width, b.x + b.width) - x),
            std::max(0.0, std::min(a.y + a.height, b.y + b.height) - y)};
}

// The box round `r` as `m` maps it.
gfx::Rect mapped(const gfx::Matrix& m, gfx::Rect r) {
    const gfx::Point corners[] = {m.apply({r.x, r.y}), m.apply({r.x + r.width, r.y}), m.apply({r.x, r.y + r.height}),
                                  m.apply({r.x + r.width, r.y + r.height})};
    double left = corners[0].x, top = corners[0].y, right = left, bottom = top;
    for (const gfx::Point& c : corners) {
        left = std::min(left, c.x), right = std::max(right, c.x);
        top = std::min(top, c.y), bottom = std::max(bottom, c.y);
    }
    return {left, top, right - left, bottom - top};
}

// The transform from `n`'s coordinates to its parent's, as paint_node applies
// it: its render transform, then its place.
gfx::Matrix local_transform(const Node& n) {
    const gfx::Matrix place = gfx::Matrix::translation(n.layout.x, n.layout.y);
    const std::optional<gfx::Matrix> turned = render_transform_of(n);
    return turned ? turned->then(place) : place;
}

// The transform from `element`'s own coordinates to the island's, as
// paint_node and paint_island compose it: the places and render transforms of
// the element and its ancestors, up to the open popup they lie in or the content.
gfx::Matrix element_transform(const Node& element) {
    gfx::Matrix m = local_transform(element);
    for (NodePtr at = parent_of(element); at; at = parent_of(*at)) {
        if (class_is(*at, prim::Popup::class_info())) {
            auto [x, y] = origin_of(*at);
            return m.then(gfx::Matrix::translation(x, y));
        }
        m = m.then(local_transform(*at));
    }
    return m;
}

bool is_row(const Node& n);

// What `n` paints itself, in its coordinates: its box, and what its look draws
// beyond it (a focus ring, a flyout's shadow, a path's geometry and stroke, an
// icon's glyph, a child visual and its shadow).
gfx::Rect own_painted_box(const Node& n, const Node* focused) {
    gfx::Rect box{0, 0, n.layout.w, n.layout.h};
    if (auto visual = child_visual_box(n)) box = united(box, *visual);
    // A row's ring stands inside it.
    if (&n == focused && class_is(n, muxc::Control::class_info()) && !is_row(n))
        box = widened(box, kFocusRingOverhang);
    if ((class_is(n, muxc::Border::class_info()) && is_flyout_presenter(n)) || nav_pane_scroller_lies_over_content(n))
        box = widened(box, kShadowOverhang);
    const bool path = class_is(n, shapes::Path::class_info());
    if (path || class_is(n, muxc::PathIcon::class_info())) {
        const IInspectable data = get_as<IInspectable>(n, path ? P_Path_Data : P_PathIcon_Data);
        if (auto paths = paths_of(data)) {
            // The end points, widened by what a stroke, its joins and an arc's bulge add.
            double beyond = path ? get_as<double>(n, P_Shape_StrokeThickness) * 2 : 0;
            for (const auto& segment : paths->outline.segments())
                if (auto arc = std::get_if<gfx::Path::ArcTo>(&segment))
                    beyond = std::max(beyond, std::max(arc->radius_x, arc->radius_y) * 2);
            const gfx::Matrix& m = paths->transform;
            beyond *= std::max(std::abs(m.m11) + std::abs(m.m21), std::abs(m.m12) + std::abs(m.m22));
            if (auto drawn = bounds_of(data)) box = united(box, widened(*drawn, beyond + 1));
        }
    }
    // A glyph centred in its box, however large its font.
    if (class_is(n, muxc::FontIcon::class_info())) box = widened(box, get_as<double>(n, P_FontIcon_FontSize));
    else if (class_is(n, muxc::SymbolIcon::class_info())) box = widened(box, kSymbolIconSize);
    return box;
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

constexpr double kControlRadius = 4;

// What the pointer and the keyboard point at in the island being painted: the
// hovered and the pressed element with their ancestors, and the focused one.
struct Pointed {
    std::vector<const Node*> hovered, pressed;
    const Node* focused = nullptr;
    bool keyboard_focus = false;  // focus visuals show only after keyboard input
    bool caret_shown = true;      // the blink's phase
};
thread_local const Pointed* pointed = nullptr;

std::vector<const Node*> with_ancestors(const NodePtr& n) {
    std::vector<const Node*> chain;
    for (NodePtr at = n; at; at = parent_of(*at)) chain.push_back(at.get());
    return chain;
}
bool hovered(const Node& n) { return pointed && std::ranges::find(pointed->hovered, &n) != pointed->hovered.end(); }
bool pressed(const Node& n) { return pointed && std::ranges::find(pointed->pressed, &n) != pointed->pressed.end(); }
bool focused(const Node& n) { return pointed && pointed->focused == &n; }

bool checked_toggle(const Node& n) {
    if (!class_is(n, prim::ToggleButton::class_info()) || class_is(n, muxc::RadioButton::class_info())) return false;
    auto checked = get_as<Windows::Foundation::IReference<bool>>(n, P_ToggleButton_IsChecked);
    return checked && checked.Value();
}

// Rows of lists, navigation panes and menus: a fill for hover, press and selection.
bool is_row(const Node& n) {
    return class_is(n, muxc::ListViewItem::class_info()) || class_is(n, muxc::ItemContainer::class_info()) ||
           class_is(n, muxc::NavigationViewItem::class_info()) || class_is(n, muxc::MenuFlyoutItemBase::class_info()) ||
           class_is(n, muxc::ComboBoxItem::class_info());
}

// A row's fills stand inside its box, clear of its neighbours and of the
// pane's edges, so its focus ring goes round them whole.
gfx::Rect row_inset(gfx::Rect box) {
    return {box.x + 4, box.y + 2, std::max(0.0, box.width - 8), std::max(0.0, box.height - 4)};
}

void paint_row_state(gfx::Painter& p, const Node& n, gfx::Rect box) {
    const ThemeLook& look = current_look();
    const bool selected = row_selected(n);
    const bool place = class_is(n, muxc::NavigationViewItem::class_info());
    std::optional<gfx::Color> fill;
    if (selected) fill = place ? look.place_selected : look.row_selected;
    else if (pressed(n)) fill = look.row_pressed;
    // A menu shows one highlight, which the pointer and the keys both move.
    else if (class_is(n, muxc::MenuFlyoutItemBase::class_info()) ? menu_item_highlighted(n) : hovered(n))
        fill = look.row_hover;
    if (!fill) return;
    const gfx::Rect inset = row_inset(box);
    p.fill(gfx::Path::rounded_rectangle(inset, gfx::CornerRadius::uniform(kControlRadius)), *fill);
    // A selected place keeps its fill under the pointer: more would take its symbol below 3:1.
    if (hovered(n) && selected && !place)
        p.fill(gfx::Path::rounded_rectangle(inset, gfx::CornerRadius::uniform(kControlRadius)), look.row_hover);
    // The selection's pill on the row's leading edge, in the accent.
    if (selected) {
        double pill = std::min(16.0, std::max(0.0, inset.height - 8));
        p.fill(gfx::Path::rounded_rectangle({inset.x, inset.y + (inset.height - pill) / 2, 3, pill},
                                            gfx::CornerRadius::uniform(1.5)),
               look.accent);
    }
}

// Layers of faint black growing outwards and downwards from the box.
void paint_flyout_shadow(gfx::Painter& p, gfx::Rect box, gfx::CornerRadius r) {
    constexpr int kLayers = 8;
    for (int i = kLayers; i >= 1; --i) {
        double spread = i;
        gfx::Rect layer{box.x - spread, box.y - spread / 2 + 2, box.width + 2 * spread, box.height + spread + 2};
        gfx::CornerRadius cr{r.top_left + spread, r.top_right + spread, r.bottom_right + spread, r.bottom_left + spread};
        p.fill(gfx::Path::rounded_rectangle(layer, cr), gfx::Color{static_cast<std::uint8_t>(current_look().dark ? 20 : 10), 0, 0, 0});
    }
}

// Two rings outside the focused control's box: dark outer, light inner (the other way in the dark theme).
void paint_focus_ring(gfx::Painter& p, gfx::Rect box, gfx::CornerRadius r) {
    const ThemeLook& look = current_look();
    auto ring = [&](double outset, double width, gfx::Color color) {
        gfx::Rect outer{box.x - outset, box.y - outset, box.width + 2 * outset, box.height + 2 * outset};
        gfx::CornerRadius cr{r.top_left + outset, r.top_right + outset, r.bottom_right + outset, r.bottom_left + outset};
        gfx::StrokeStyle style;
        style.thickness = width;
        gfx::Rect mid{outer.x + width / 2, outer.y + width / 2, outer.width - width, outer.height - width};
        p.stroke(gfx::Path::rounded_rectangle(mid, cr), color, style);
    };
    ring(3, 2, look.focus_outer);
    ring(1, 1, look.focus_inner);
}

std::optional<gfx::Color> color_of(const Value& v) {
    auto o = std::get_if<IInspectable>(&v);
    if (!o || !*o) return std::nullopt;
    const Node& brush = *o->node();
    if (!class_is(brush, media::SolidColorBrush::class_info())) return std::nullopt;
    auto c = get_as<Windows::UI::Color>(brush, P_SolidColorBrush_Color);
    double opacity = std::clamp(get_as<double>(brush, P_Brush_Opacity), 0.0, 1.0);
    return gfx::Color{static_cast<std::uint8_t>(std::lround(c.A * opacity)), c.R, c.G, c.B};
}
std::optional<gfx::Color> brush(const Node& n, const PropertyInfo& p) { return color_of(effective(n, p)); }

gfx::CornerRadius radius(mux::CornerRadius r) { return {r.TopLeft, r.TopRight, r.BottomRight, r.BottomLeft}; }

// The box inside a border of `t`, with the radii shrunk by it.
gfx::Rect inside(gfx::Rect box, mux::Thickness t) {
    return {box.x + t.Left, box.y + t.Top, std::max(0.0, box.width - t.Left - t.Right),
            std::max(0.0, box.height - t.Top - t.Bottom)};
}

// A background and a border of thickness `t` as one ring: the outer shape less the inner one.
void paint_chrome(gfx::Painter& p, gfx::Rect box, gfx::CornerRadius r, mux::Thickness t,
                  std::optional<gfx::Color> fill, std::optional<gfx::Color> stroke) {
    if (fill) p.fill(gfx::Path::rounded_rectangle(box, r), *fill);
    if (!stroke || (t.Left == 0 && t.Top == 0 && t.Right == 0 && t.Bottom == 0)) return;
    gfx::Rect in = inside(box, t);
    gfx::CornerRadius ir{std::max(0.0, r.top_left - std::max(t.Left, t.Top)),
                         std::max(0.0, r.top_right - std::max(t.Right, t.Top)),
                         std::max(0.0, r.bottom_right - std::max(t.Right, t.Bottom)),
                         std::max(0.0, r.bottom_left - std::max(t.Left, t.Bottom))};
    gfx::Path ring = gfx::Path::rounded_rectangle(box, r);
    const gfx::Path hole = gfx::Path::rounded_rectangle(in, ir);
    for (const auto& s : hole.segments()) std::visit([&](auto seg) {
            using S = decltype(seg);
            if constexpr (std::is_same_v<S, gfx::Path::MoveTo>) ring.move_to(seg.to);
            else if constexpr (std::is_same_v<S, gfx::Path::LineTo>) ring.line_to(seg.to);
            else if constexpr (std::is_same_v<S, gfx::Path::CubicTo>) ring.cubic_to(seg.c1, seg.c2, seg.to);
            else if constexpr (std::is_same_v<S, gfx::Path::ArcTo>)
                ring.arc_to(seg.to, seg.radius_x, seg.radius_y, seg.rotation_degrees, seg.large_arc, seg.clockwise);
            else ring.close();
        }, s);
    ring.fill_rule = gfx::FillRule::even_odd;
    p.fill(ring, *stroke);
}

void paint_text(gfx::Painter& p, const Node& n, gfx::Rect box) {
    if (!class_is(n, muxc::TextBlock::class_info())) {
        mux::Thickness b = get_as<mux::Thickness>(n, P_Control_BorderThickness);
        mux::Thickness pad = get_as<mux::Thickness>(n, P_Control_Padding);
        bool focus = focused(n);
        bool caret = focus && pointed->caret_shown &&
                     !(class_is(n, muxc::TextBox::class_info()) && get_as<bool>(n, P_TextBox_IsReadOnly));
        paint_text_box(p, n, inside(inside(box, b), pad), focus, caret);
        return;
    }
    mux::Thickness pad = get_as<mux::Thickness>(n, P_TextBlock_Padding);
    box = inside(box, pad);
    std::u16string text = get_as<hstring>(n, P_TextBlock_Text).str();
    std::optional<std::vector<gfx::TextRun>> runs = inline_runs(n);
    gfx::TextOptions options = text_block_options(n, box.width);
    gfx::Color color = current_look().text;
    if (auto c = brush(n, P_TextBlock_Foreground)) color = *c;
    if (text.empty() && !runs) return;
    options.max_width = box.width;
    gfx::TextLayout laid = runs ? gfx::TextLayout(std::move(*runs), options)
                                : gfx::TextLayout(to_string(text), font_of(n), options);
    p.save();
    p.clip(box);
    paint_text_backgrounds(p, n, laid, {box.x, box.y});
    p.draw_text(laid, {box.x, box.y}, color);
    p.restore();
}

void paint_node(gfx::Painter& p, const Node& n);

// The children of `n` in the order they are painted: higher ZIndex over
// lower, then later over earlier, as hit testing finds them.
std::vector<const Node*> paint_order(const Node& n) {
    std::vector<const Node*> order;
    order.reserve(n.children.size());
    for (const NodePtr& c : n.children) order.push_back(c.get());
    auto z = [](const Node* c) { return get_as<std::int32_t>(*c, P_Canvas_ZIndex); };
    if (std::ranges::any_of(order, [&](const Node* c) { return z(c) != 0; })) std::ranges::stable_sort(order, {}, z);
    return order;
}

void paint_children(gfx::Painter& p, const Node& n) {
    if (class_is(n, prim::Popup::class_info())) return;  // an open popup's child is painted over everything
    for (const Node* c : paint_order(n)) paint_node(p, *c);
}

void paint_node(gfx::Painter& p, const Node& n) {
    if (collapsed(n)) return;
    std::optional<LookScope> themed;
    if (auto dark = requested_dark(n)) themed.emplace(*dark);
    std::optional<LookScope> on_accent;  // the text of a checked toggle
    double opacity = std::clamp(get_as<double>(n, P_UIElement_Opacity), 0.0, 1.0);
    if (opacity == 0) return;
    p.save();
    p.transform(gfx::Matrix::translation(n.layout.x, n.layout.y));
    apply_render_transform(p, n);
    if (opacity < 1) p.push_opacity(opacity);
    gfx::Rect box{0, 0, n.layout.w, n.layout.h};
    clip_to_element_visual(p, n);
    // A scroll viewer shows its content only inside its viewport: none of it
    // when the damage being repainted lies outside.
    if (class_is(n, muxc::ScrollContentPresenter::class_info())) {
        if (!p.clip_meets(box)) {
            if (opacity < 1) p.pop_opacity();
            p.restore();
            return;
        }
        p.clip(box);
    }
    // A navigation pane lying over the content stands off it as a flyout does:
    // a shadow on the content and a rim along its edge; its fill covers the rest.
    if (nav_pane_scroller_lies_over_content(n)) {
        paint_flyout_shadow(p, box, {});
        p.fill_rectangle({box.width, 0, 1, box.height}, current_look().flyout_border);
    }
    if (class_is(n, muxc::Border::class_info())) {
        gfx::CornerRadius r = radius(get_as<mux::CornerRadius>(n, P_Border_CornerRadius));
        mux::Thickness t = get_as<mux::Thickness>(n, P_Border_BorderThickness);
        auto fill = brush(n, P_Border_Background), stroke = brush(n, P_Border_BorderBrush);
        if (is_flyout_presenter(n)) {
            // A menu or flyout stands off what it covers: a soft shadow, the theme's fill and a rim.
            paint_flyout_shadow(p, box, r);
            if (!fill) fill = current_look().flyout_fill;
            if (!stroke) stroke = current_look().flyout_border;
        }
        paint_chrome(p, box, r, t, fill, stroke);
        // A rounded border clips its child to the inside of its rim.
        if (!r.is_zero()) p.clip(inside(box, t), r);
    } else if (class_is(n, muxc::Panel::class_info())) {
        auto fill = brush(n, P_Panel_Background);
        // A navigation pane lying over the content hides it, as a flyout does.
        if (!fill && nav_pane_lies_over_content(n)) fill = current_look().flyout_fill;
        if (fill) p.fill_rectangle(box, *fill);
    } else if (class_is(n, shapes::Rectangle::class_info())) {
        double rx = get_as<double>(n, P_Rectangle_RadiusX), ry = std::min(rx, get_as<double>(n, P_Rectangle_RadiusY));
        gfx::Path shape = gfx::Path::rounded_rectangle(box, gfx::CornerRadius::uniform(std::max(0.0, ry)));
        if (auto fill = brush(n, P_Shape_Fill)) p.fill(shape, *fill);
        if (auto stroke = brush(n, P_Shape_Stroke)) {
            double w = get_as<double>(n, P_Shape_StrokeThickness);
            gfx::Rect in{w / 2, w / 2, std::max(0.0, box.width - w), std::max(0.0, box.height - w)};
            gfx::StrokeStyle style;
            style.thickness = w;
            p.stroke(gfx::Path::rounded_rectangle(in, gfx::CornerRadius::uniform(std::max(0.0, ry - w / 2))), *stroke,
                     style);
        }
    } else if (paint_value_control(p, n, box)) {
        // its own look
    } else if (class_is(n, muxc::InfoBadge::class_info())) {
        // A pill in the accent, its count in the colour that reads on it.
        const ThemeLook& look = current_look();
        p.fill(gfx::Path::rounded_rectangle(box, gfx::CornerRadius::uniform(std::min(box.width, box.height) / 2)),
               brush(n, P_Control_Background).value_or(look.accent));
        if (!brush(n, P_Control_Foreground)) on_accent.emplace(look.dark, true);
    } else if (class_is(n, muxc::Control::class_info())) {
        bool chrome = class_is(n, prim::ButtonBase::class_info()) || class_is(n, muxc::TextBox::class_info()) ||
                      class_is(n, muxc::PasswordBox::class_info());
        auto r = get_as<mux::CornerRadius>(n, P_Control_CornerRadius);
        gfx::CornerRadius cr = radius(r);
        if (chrome && cr.is_zero()) cr = gfx::CornerRadius::uniform(kControlRadius);
        auto fill = brush(n, P_Control_Background);
        auto stroke = brush(n, P_Control_BorderBrush);
        const ThemeLook& look = current_look();
        bool button = class_is(n, prim::ButtonBase::class_info());
        bool enabled = get_as<bool>(n, P_Control_IsEnabled);
        const PickMark* mark = button ? pick_mark(n) : nullptr;
        bool picked = mark && mark->filled;
        if (picked) fill = look.accent;  // over the button's own fill: the mark is what it says
        if (chrome && !fill) {
            if (button && checked_toggle(n)) fill = look.accent;
            else if (button && enabled && pressed(n)) fill = look.control_pressed;
            else if (button && enabled && hovered(n)) fill = look.control_hover;
            else if (!button && focused(n)) fill = look.input_fill;
            else fill = look.control_fill;
        }
        if (chrome && !stroke) stroke = button && (checked_toggle(n) || picked) ? look.accent : look.control_border;
        paint_chrome(p, box, cr, get_as<mux::Thickness>(n, P_Control_BorderThickness), fill, stroke);
        if (mark && mark->ringed) {
            // Inside the edge, so neighbouring marks do not touch; a light gap parts it from a fill.
            gfx::StrokeStyle ring;
            ring.thickness = 2;
            gfx::CornerRadius inner{std::max(0.0, cr.top_left - 1), std::max(0.0, cr.top_right - 1),
                                    std::max(0.0, cr.bottom_right - 1), std::max(0.0, cr.bottom_left - 1)};
            p.stroke(gfx::Path::rounded_rectangle({1, 1, box.width - 2, box.height - 2}, inner), look.accent, ring);
            if (picked) {
                ring.thickness = 1;
                p.stroke(gfx::Path::rounded_rectangle({2.5, 2.5, box.width - 5, box.height - 5}, inner), look.on_accent,
                         ring);
            }
        }
        // A set background still answers the pointer: the row tint over it.
        if (chrome && button && enabled && brush(n, P_Control_Background) && (hovered(n) || pressed(n)))
            p.fill(gfx::Path::rounded_rectangle(box, cr), pressed(n) ? look.row_pressed : look.row_hover);
        // A focused text box's underline in the accent.
        if (chrome && !button && focused(n))
            p.fill_rectangle({box.x + cr.bottom_left / 2, box.y + box.height - 2, box.width - cr.bottom_left, 2},
                             look.accent);
        if (is_row(n)) paint_row_state(p, n, box);
        if (button && (checked_toggle(n) || picked) && !brush(n, P_Control_Foreground))
            on_accent.emplace(look.dark, true);
    }
    // Laying text out is the costly part of a repaint: skipped where the damage leaves nothing of it.
    if ((class_is(n, muxc::TextBlock::class_info()) || class_is(n, muxc::TextBox::class_info()) ||
         class_is(n, muxc::PasswordBox::class_info())) &&
        p.clip_meets(box))
        paint_text(p, n, box);
    bool scaled = paint_graphic(p, n, box);
    paint_canvas_control(p, n);
    paint_children(p, n);
    paint_child_visual(p, n);
    if (scaled) p.restore();
    if (pointed && pointed->keyboard_focus && focused(n) && class_is(n, muxc::Control::class_info()) &&
        !class_is(n, muxc::TextBox::class_info()) && !class_is(n, muxc::PasswordBox::class_info())) {
        gfx::CornerRadius cr = radius(get_as<mux::CornerRadius>(n, P_Control_CornerRadius));
        if (cr.is_zero()) cr = gfx::CornerRadius::uniform(kControlRadius);
        // A row's ring goes round its fill, inside the row: a pane or a list
        // as wide as its rows would cut a ring outside them.
        paint_focus_ring(p, is_row(n) ? row_inset(box) : box, cr);
    }
    if (opacity < 1) p.pop_opacity();
    p.restore();
}

}  // namespace

gfx::FontSpec font_of(const Node& n) {
    bool block = class_is(n, muxc::TextBlock::class_info());
    gfx::FontSpec font;
    font.size = get_as<double>(n, block ? P_TextBlock_FontSize : P_Control_FontSize);
    font.weight = get_as<Windows::UI::Text::FontWeight>(n, block ? P_TextBlock_FontWeight : P_Control_FontWeight).Weight;
    auto family = get_as<media::FontFamily>(n, block ? P_TextBlock_FontFamily : P_Control_FontFamily);
    if (family) font.family = to_string(family.Source().str());
    if (block && get_as<Windows::UI::Text::FontStyle>(n, P_TextBlock_FontStyle) == Windows::UI::Text::FontStyle::Italic)
        font.style = gfx::FontStyle::italic;
    return font;
}

void paint_island(IslandData& island, gfx::Painter& p) {
    Pointed now;
    now.hovered = with_ancestors(island.hovered);
    if (island.pressed_button) now.pressed = with_ancestors(island.press_target);
    else if (island.press_target) now.pressed = with_ancestors(island.press_target);
    // An island without the keyboard keeps its focused element but shows it unfocused.
    if (island.focused && island.focused->live && island.window_focused) {
        now.focused = island.focused.get();
        now.keyboard_focus = island.focus_state == mux::FocusState::Keyboard;
        now.caret_shown = island.caret_shown;
    }
    pointed = &now;
    struct Reset {
        ~Reset() { pointed = nullptr; }
    } reset;
    if (island.content) {
        LookScope look(*island.content);
        paint_node(p, *island.content);
    }
    for (const NodePtr& popup : open_popups(island)) {
        NodePtr child = single_child(*popup);
        if (!child || collapsed(*popup)) continue;
        auto [x, y] = origin_of(*popup);
        p.save();
        p.transform(gfx::Matrix::translation(x, y));
        LookScope look(*child);
        paint_node(p, *child);
        p.restore();
    }
}

void paint_element(const Node& element, gfx::Surface& target) {
    gfx::Painter p(target);
    p.transform(gfx::Matrix::translation(-element.layout.x, -element.layout.y));
    LookScope look(element);
    paint_node(p, element);
}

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
// Whether `n` paints nothing of its own at any size: a plain container with no
// fill, rim, focus ring or visual, whose children paint themselves.
bool paints_nothing_itself(const Node& n, const Node* focused) {
    if (&n == focused || has_element_visual(n)) return false;
    if (class_is(n, muxc::Panel::class_info()))
        return !brush(n, P_Panel_Background) && !nav_pane_lies_over_content(n) &&
               !nav_pane_scroller_lies_over_content(n);
    if (class_is(n, muxc::Border::class_info()))
        return !brush(n, P_Border_Background) && !brush(n, P_Border_BorderBrush) && !is_flyout_presenter(n);
    if (class_is(n, muxc::ScrollViewer::class_info()) || class_is(n, muxc::SwipeControl::class_info()))
        return !brush(n, P_Control_Background) && !brush(n, P_Control_BorderBrush);
    return class_is(n, muxc::ScrollContentPresenter::class_info());
}

// Whether what lies below `n` shows otherwise at another size of `n`: clipped
// to its box or its rim, scaled to it, or turned about a point of its size.
bool size_shapes_what_lies_below(const Node& n) {
    if (class_is(n, muxc::ScrollContentPresenter::class_info()) || class_is(n, muxc::Viewbox::class_info()) ||
        render_transform_of(n))
        return true;
    return class_is(n, muxc::Border::class_info()) && !radius(get_as<mux::CornerRadius>(n, P_Border_CornerRadius)).is_zero();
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

void note_hover_moved(const NodePtr& from, const NodePtr& to) {
    ++changes;
    // Only the elements whose hover changed (the ancestors both share keep
    // theirs), and of those the buttons and rows: paint_node gives no other a
    // hover look (a scroll viewer the pointer comes onto looks the same).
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
bool holds(const gfx::Rect& outer, const gfx::Rect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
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

bool note_content_scrolled(Node& presenter, double dx, double dy) {
    if (!presenter.live || !is_whole(dx) || !is_whole(dy)) return false;
    NodePtr island = island_of(presenter);
    if (!island) return false;
    auto& state = state_of<PaintedState>(*island);
    IslandData& data = island_data(*island);
    const double s = data.scale;
    // Pixels move whole: a move or viewport that is not whole pixels at the scale is drawn anew.
    if (!is_whole(dx * s) || !is_whole(dy * s)) return false;
    // All of it is drawn again anyway; an open popup lies over everything.
    if (state.whole || state.seen_anywhere != changes_anywhere || !open_popups(data).empty()) return false;
    const gfx::Matrix m = element_transform(presenter);
    if (m.m11 != 1 || m.m12 != 0 || m.m21 != 0 || m.m22 != 1) return false;
    const gfx::Rect box = mapped(m, {0, 0, presenter.layout.w, presenter.layout.h});
    // The whole pixels of the viewport: those at a fractional edge mix it with what lies beside.
    const gfx::Rect area{std::ceil(box.x), std::ceil(box.y), std::floor(box.x + box.width) - std::ceil(box.x),
                         std::floor(box.y + box.height) - std::ceil(box.y)};
    if (area.width <= std::abs(dx) || area.height <= std::abs(dy)) return false;
    if (!is_whole(area.x * s) || !is_whole(area.y * s) || !is_whole(area.width * s) || !is_whole(area.height * s))
        return false;
    // What is painted under the content must look the same wherever it moves
    // to, and what is painted over it is drawn again where it was and where
    // the move took its pixels.
    std::vector<gfx::Rect> over;
    const Node* below = &presenter;
    for (NodePtr at = parent_of(presenter); at; below = at.get(), at = parent_of(*at)) {
        if (class_is(*at, prim::Popup::class_info())) return false;
        if (!paints_evenly_under(*at, area, data.focused.get())) return false;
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
    yat::platform::win32::scroll_picture(data.host, pixels_of(area, s), static_cast<int>(dx * s),
                                         static_cast<int>(dy * s));
    // The old pixels of parts to be drawn again moved along.
    const std::size_t waiting = state.damage.size();
    for (std::size_t i = 0; i < waiting; ++i)
        if (meets(state.damage[i], area))
            state.damage.push_back(common(moved_by(common(state.damage[i], area), dx, dy), area));
    for (const gfx::Rect& r : over) {
        state.damage.push_back(r);
        state.damage.push_back(common(moved_by(common(r, area), dx, dy), area));
    }
    // The strips the move uncovered, and the viewport's fractional edges.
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

void attach_painting(Node& island) {
    IslandData& data = island_data(island);
    std::weak_ptr<Node> weak = island.me;
    yat::platform::win32::set_paint_source(data.host, [weak](std::uint32_t* pixels, int width, int height, UINT,
                                                             std::span<const RECT> damage) {
        NodePtr shown = weak.lock();
        if (!shown) return;
        IslandData& data = island_data(*shown);
        for (const RECT& r : damage) {  // each under a clip of its own, as the window layer asks
            gfx::Painter p(pixels, width, height);
            p.clip(gfx::Rect{static_cast<double>(r.left), static_cast<double>(r.top),
                             static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)});
            // At the scale the island was laid out at: text, strokes and shapes
            // drawn at the device's resolution.
            if (data.scale != 1) p.transform(gfx::Matrix::scaling(data.scale, data.scale));
            paint_island(data, p);
        }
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
    // Both taken now: a frame drawn whole for a change anywhere must not leave
    // the next one to be drawn whole again.
    const bool noted_whole = std::exchange(state.whole, false);
    bool whole = anywhere || noted_whole;
    state.damage.clear();
    state.changed.clear();
    state.changed_at.clear();
    state.in_parts.clear();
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
    // Where the changed elements are painted now, after this frame's layout.
    for (const auto& [w, subtree] : changed) {
        NodePtr n = w.lock();
        if (!n || !n->live || island_of(*n).get() != &island) continue;  // gone: its old place is noted
        damage.push_back(painted_bounds(*n, subtree));
    }
    if (!whole && damage.empty()) return;
    ++state.drawn;
    if (whole) return yat::platform::win32::invalidate_picture(data.host);
    for (const gfx::Rect& r : damage) yat::platform::win32::invalidate_picture(data.host, pixels_of(r, data.scale));
}

std::uint64_t frames_drawn(Node& island) { return state_of<PaintedState>(island).drawn; }

std::optional<gfx::Color> brush_color(const Value& brush) { return color_of(brush); }

}  // namespace xaml::impl
