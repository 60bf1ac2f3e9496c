// The render pass of the stand-in: backgrounds, borders with corner radii,
// rectangles, text in its Foreground, opacity and the clips Borders make.
#include "render/render.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "graphics/canvas_hooks.hpp"
#include "render/composition_paint.hpp"
#include "render/painted.hpp"
#include "graphics/graphics.hpp"
#include "layout/laid_text.hpp"
#include "layout/layout.hpp"
#include "navigation/composites.hpp"
#include "popups/menus.hpp"
#include "model/properties.hpp"
#include "layout/scrolling.hpp"
#include "text/text_box.hpp"
#include "render/theme_look.hpp"
#include "values/value_controls.hpp"
#include "yat/platform/gfx/text.hpp"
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

// What painting adds outside an element's box: a control's focus ring, a flyout's shadow.
constexpr double kFocusRingOverhang = 3;
constexpr double kShadowOverhang = 10;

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
// Where the subtrees of the island being painted paint, when its parts are not all of it.
thread_local PaintedExtents* extents = nullptr;

// Takes what a digesting painter was asked for element by element, while a
// subtree's painting is compared rather than drawn.
struct Recorder {
    std::vector<PaintedRecord> out;
    std::vector<std::size_t> open;
    const Node* focused = nullptr;

    static std::uint64_t mixed(std::uint64_t a, std::uint64_t b) {
        return (a ^ b) * 0x100000001B3ull + (b >> 7) + 0x9E3779B97F4A7C15ull;
    }
    // What the painter was asked for since the last element began or ended is
    // the innermost open one's own.
    void take(gfx::Painter& p) {
        const std::uint64_t d = p.take_digest();
        if (!open.empty()) out[open.back()].digest = mixed(out[open.back()].digest, d);
    }
    void enter(const Node& n, gfx::Painter& p) {
        take(p);
        const gfx::Matrix m = p.current_transform();
        const gfx::Rect own = mapped(m, own_painted_box(n, focused)), clip = mapped(m, p.clip_bounds());
        const double x = std::max(own.x, clip.x), y = std::max(own.y, clip.y);
        const gfx::Rect shown{x, y, std::max(0.0, std::min(own.x + own.width, clip.x + clip.width) - x),
                              std::max(0.0, std::min(own.y + own.height, clip.y + clip.height) - y)};
        open.push_back(out.size());
        out.push_back({n.cls, 0, 0, shown});
    }
    void leave(gfx::Painter& p) {
        take(p);
        out[open.back()].end = out.size();
        open.pop_back();
    }
};
thread_local Recorder* recorder = nullptr;

bool hovered(const Node& n) { return pointed && std::ranges::find(pointed->hovered, &n) != pointed->hovered.end(); }
bool pressed(const Node& n) { return pointed && std::ranges::find(pointed->pressed, &n) != pointed->pressed.end(); }
bool focused(const Node& n) { return pointed && pointed->focused == &n; }

bool checked_toggle(const Node& n) {
    if (!class_is(n, prim::ToggleButton::class_info()) || class_is(n, muxc::RadioButton::class_info())) return false;
    auto checked = get_as<Windows::Foundation::IReference<bool>>(n, P_ToggleButton_IsChecked);
    return checked && checked.Value();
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
    const std::shared_ptr<const gfx::TextLayout> laid =
        runs ? std::make_shared<const gfx::TextLayout>(std::move(*runs), options)
             : laid_text(to_string(text), font_of(n), options);
    p.save();
    p.clip(box);
    paint_text_backgrounds(p, n, *laid, {box.x, box.y});
    p.draw_text(*laid, {box.x, box.y}, color);
    p.restore();
}

void paint_node(gfx::Painter& p, const Node& n);


void paint_children(gfx::Painter& p, const Node& n) {
    if (class_is(n, prim::Popup::class_info())) return;  // an open popup's child is painted over everything
    for (const Node* c : paint_order(n)) {
        // A subtree that paints nothing inside the part being drawn costs no
        // walk, no property read and no clip.
        if (extents && !collapsed(*c) && !p.clip_meets(extents->in_parent(*c))) continue;
        paint_node(p, *c);
    }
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
    if (recorder) recorder->enter(n, p);
    if (opacity < 1) p.push_opacity(opacity);
    gfx::Rect box{0, 0, n.layout.w, n.layout.h};
    clip_to_element_visual(p, n);
    // A scroll viewer shows its content only inside its viewport: none of it
    // when the damage being repainted lies outside.
    if (class_is(n, muxc::ScrollContentPresenter::class_info())) {
        if (!p.clip_meets(box)) {
            if (opacity < 1) p.pop_opacity();
            if (recorder) recorder->leave(p);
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
    if (recorder) recorder->leave(p);
    p.restore();
}

}  // namespace

bool is_row(const Node& n) {
    return class_is(n, muxc::ListViewItem::class_info()) || class_is(n, muxc::ItemContainer::class_info()) ||
           class_is(n, muxc::NavigationViewItem::class_info()) || class_is(n, muxc::MenuFlyoutItemBase::class_info()) ||
           class_is(n, muxc::ComboBoxItem::class_info());
}

std::vector<const Node*> with_ancestors(const NodePtr& n) {
    std::vector<const Node*> chain;
    for (NodePtr at = n; at; at = parent_of(*at)) chain.push_back(at.get());
    return chain;
}

std::vector<const Node*> paint_order(const Node& n) {
    std::vector<const Node*> order;
    order.reserve(n.children.size());
    for (const NodePtr& c : n.children) order.push_back(c.get());
    auto z = [](const Node* c) { return get_as<std::int32_t>(*c, P_Canvas_ZIndex); };
    if (std::ranges::any_of(order, [&](const Node* c) { return z(c) != 0; })) std::ranges::stable_sort(order, {}, z);
    return order;
}

gfx::Rect own_painted_box(const Node& n, const Node* focused) {
    gfx::Rect box{0, 0, n.layout.w, n.layout.h};
    if (auto visual = child_visual_box(n)) box = united(box, *visual);
    // A row's ring goes round its fill, and so a pixel over its edges.
    if (&n == focused && class_is(n, muxc::Control::class_info())) box = widened(box, kFocusRingOverhang);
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

bool paints_below_in_its_box(const Node& n) {
    return class_is(n, muxc::ScrollContentPresenter::class_info()) || class_is(n, muxc::Viewbox::class_info());
}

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

gfx::Matrix local_transform(const Node& n) {
    const gfx::Matrix place = gfx::Matrix::translation(n.layout.x, n.layout.y);
    const std::optional<gfx::Matrix> turned = render_transform_of(n);
    return turned ? turned->then(place) : place;
}

PaintedExtents::PaintedExtents(const IslandData& island)
    // Focused with the window or not: a ring that is not shown only widens the box.
    : focused_(island.focused && island.focused->live ? island.focused.get() : nullptr) {}

gfx::Rect PaintedExtents::in_parent(const Node& n) {
    if (const auto at = in_parent_.find(&n); at != in_parent_.end()) return at->second;
    const gfx::Rect r = mapped(local_transform(n), subtree(n));
    in_parent_.emplace(&n, r);
    return r;
}

gfx::Rect PaintedExtents::subtree(const Node& n) {
    gfx::Rect box = own_painted_box(n, focused_);
    // An open popup's child is painted where it opens; a scroll viewer's
    // viewport and a viewbox show their children inside their box alone, and
    // so what lies below them is measured only where a part meets them.
    if (class_is(n, prim::Popup::class_info()) || paints_below_in_its_box(n)) return box;
    for (const NodePtr& c : n.children)
        if (!collapsed(*c)) box = united(box, in_parent(*c));
    return box;
}

namespace {
Pointed pointed_in(IslandData& island) {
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
    return now;
}
}  // namespace

void paint_island(IslandData& island, gfx::Painter& p, PaintedExtents* measured) {
    Pointed now = pointed_in(island);
    pointed = &now;
    extents = measured;
    struct Reset {
        ~Reset() {
            pointed = nullptr;
            extents = nullptr;
        }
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

std::vector<PaintedRecord> record_painting(IslandData& island, const Node& element, const gfx::Matrix& above,
                                          gfx::Rect visible) {
    Pointed now = pointed_in(island);
    Recorder taken;
    taken.focused = island.focused && island.focused->live ? island.focused.get() : nullptr;
    pointed = &now;
    recorder = &taken;
    struct Reset {
        ~Reset() {
            pointed = nullptr;
            recorder = nullptr;
        }
    } reset;
    gfx::Painter p(gfx::Painter::Digesting{}, visible);
    p.transform(above);
    LookScope look(element);
    paint_node(p, element);
    return std::move(taken.out);
}

void paint_element(const Node& element, gfx::Surface& target) {
    gfx::Painter p(target);
    p.transform(gfx::Matrix::translation(-element.layout.x, -element.layout.y));
    LookScope look(element);
    paint_node(p, element);
}

std::optional<gfx::Color> brush_color(const Value& brush) { return color_of(brush); }

}  // namespace xaml::impl
