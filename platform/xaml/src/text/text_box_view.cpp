// What a text box shows: its text, the selection and the caret painted, the
// view kept on the caret, and the scroll bar and wheel of a box of many lines.
#include "text/text_box_state.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "layout/layout.hpp"
#include "layout/scrolling.hpp"
#include "render/render.hpp"
#include "render/theme_look.hpp"
#include "values/value_controls.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;

namespace {

// Scrolls the box's text so that the caret is inside its content: a single
// line sideways, a box shorter than its lines up and down. Kept as the caret
// moves, and again as the box is painted (its width may have changed).
void keep_caret_in_view(const Node& box, const LaidOut& l, gfx::Rect content) {
    TextBoxState& s = box_state(box);
    gfx::CaretPlace at = caret_of(box, l, s.caret);
    auto follow = [&](double& scroll, double from, double to, double extent, double view) {
        if (!s.view_free && to - scroll > view) scroll = to - view;
        if (!s.view_free && from < scroll) scroll = from;
        scroll = std::clamp(scroll, 0.0, std::max(0.0, extent - view));
    };
    follow(s.scroll_x, at.x, at.x + 1, std::max(l.layout->width(), at.x + 1), content.width);
    follow(s.scroll_y, at.top, at.top + at.height, l.layout->height(), content.height);
}

// The scroll bar of a box whose lines are taller than its content: a column
// over the box's right edge inside its border, in the box's own coordinates,
// as a scroll viewer's bar lies over its content. None while all lines show.
struct LinesBar {
    gfx::Rect column;
    double range = 0;  // how far the text scrolls
    ThumbSpan thumb;
};
gfx::Rect bar_column(const Node& box) {
    mux::Thickness b = get_as<mux::Thickness>(box, P_Control_BorderThickness);
    return {std::max(0.0, box.layout.w - b.Right - kScrollBarThickness), b.Top, kScrollBarThickness,
            std::max(0.0, box.layout.h - b.Top - b.Bottom)};
}
std::optional<LinesBar> lines_bar(const Node& box, const LaidOut& l, gfx::Rect content) {
    double range = l.layout->height() - content.height;
    if (!scrolls_lines(box) || range < 0.5) return std::nullopt;  // not for a rounding of the box's height
    gfx::Rect column = bar_column(box);
    return LinesBar{column, range, scroll_thumb(column.height, range, content.height, box_state(box).scroll_y)};
}

// The rows of the content that show the lines from `top` to `bottom` of the
// laid-out text, across the content's width; nothing when none are in view.
std::optional<gfx::Rect> rows_of(const Node& box, gfx::Rect content, double top, double bottom) {
    const double scroll = box_state(box).scroll_y;
    const double from = std::max(content.y, content.y + top - scroll);
    const double to = std::min(content.y + content.height, content.y + bottom - scroll);
    if (!(to > from)) return std::nullopt;
    return gfx::Rect{content.x, from, content.width, to - from};
}

// The rows of the lines the selection covers.
std::optional<gfx::Rect> selected_rows(const Node& box, const LaidOut& l, gfx::Rect content) {
    auto [start, length] = text_box_selection(const_cast<Node&>(box));
    if (length == 0 || l.shown.empty()) return std::nullopt;
    gfx::CaretPlace from = caret_of(box, l, start), to = caret_of(box, l, start + length);
    return rows_of(box, content, from.top, to.top + to.height);
}

// Moves the view of the box's lines to `scroll_y`, away from the caret.
void scroll_lines_to(Node& box, const LinesBar& bar, double scroll_y) {
    TextBoxState& s = box_state(box);
    s.scroll_y = std::clamp(scroll_y, 0.0, bar.range);
    s.view_free = true;
    note_picture_change_in(box);
}

}  // namespace

void note_shown_change(const Node& box) {
    Node& changed = const_cast<Node&>(box);
    note_parts_changed(changed);
    TextBoxState& s = box_state(box);
    // Out of sight it is drawn whole when shown; after a first change, the
    // window still shows what that change found.
    if (s.shown.noted || !box.live || !island_of(box)) return;
    const gfx::Rect content = content_of(box);
    const LaidOut& l = laid_out(box, content.width);
    s.shown = ShownBefore{true, false, s.scroll_x, s.scroll_y, l.layout->height(), l.shown.empty(), {}, {}};
    s.shown.parts.push_back(text_box_caret_box(box));
    if (std::optional<gfx::Rect> selected = selected_rows(box, l, content)) s.shown.parts.push_back(*selected);
}

std::optional<std::vector<gfx::Rect>> text_box_damage(Node& box) {
    TextBoxState& s = box_state(box);
    if (!s.shown.noted) return std::vector<gfx::Rect>{};
    const gfx::Rect content = content_of(box);
    const LaidOut& l = laid_out(box, content.width);  // notes the lines it lays out again
    keep_caret_in_view(box, l, content);              // as painting will
    ShownBefore before = std::exchange(s.shown, ShownBefore{});
    // A moved view moves every line; the placeholder is laid out apart.
    if (before.whole || before.scroll_x != s.scroll_x || before.scroll_y != s.scroll_y || before.empty ||
        l.shown.empty())
        return std::nullopt;
    std::vector<gfx::Rect> parts = std::move(before.parts);
    for (auto [top, bottom] : before.lines)
        if (std::optional<gfx::Rect> rows = rows_of(box, content, top, bottom)) parts.push_back(*rows);
    parts.push_back(text_box_caret_box(box));
    if (std::optional<gfx::Rect> selected = selected_rows(box, l, content)) parts.push_back(*selected);
    // The scroll bar's thumb is as long as the view is of the lines.
    if (before.height != l.layout->height() && scrolls_lines(box)) parts.push_back(bar_column(box));
    return parts;
}

void keep_caret_in_view(const Node& box) {
    box_state(box).view_free = false;
    gfx::Rect content = content_of(box);
    keep_caret_in_view(box, laid_out(box, content.width), content);
}

// A press on the scroll bar takes its thumb, or (above or below the thumb)
// moves the view by a page; false for a press elsewhere.
bool bar_pressed(Node& box, double x, double y) {
    auto [ox, oy] = origin_of(box);
    gfx::Rect content = content_of(box);
    std::optional<LinesBar> bar = lines_bar(box, laid_out(box, content.width), content);
    x -= ox;
    y -= oy;
    if (!bar || x < bar->column.x || x >= bar->column.x + bar->column.width || y < bar->column.y ||
        y >= bar->column.y + bar->column.height)
        return false;
    TextBoxState& s = box_state(box);
    double along = y - bar->column.y;
    // Held where it was taken in the island, where the pointer's moves come.
    if (along >= bar->thumb.at && along < bar->thumb.at + bar->thumb.length)
        s.thumb_held = std::pair{y + oy, s.scroll_y};
    else
        scroll_lines_to(box, *bar, s.scroll_y + (along < bar->thumb.at ? -content.height : content.height));
    return true;
}

// The held thumb follows the pointer.
void thumb_moved(Node& box, double y) {
    TextBoxState& s = box_state(box);
    gfx::Rect content = content_of(box);
    std::optional<LinesBar> bar = lines_bar(box, laid_out(box, content.width), content);
    if (!bar || !(bar->thumb.travel > 0)) return;
    auto [press, from] = *s.thumb_held;
    scroll_lines_to(box, *bar, from + (y - press) * bar->range / bar->thumb.travel);
}

bool text_box_wheel(Node& box, int delta) {
    gfx::Rect content = content_of(box);
    std::optional<LinesBar> bar = lines_bar(box, laid_out(box, content.width), content);
    if (!bar) return false;
    double now = std::clamp(box_state(box).scroll_y, 0.0, bar->range);
    double next = std::clamp(now - delta / 120.0 * kWheelStep, 0.0, bar->range);
    if (next == now) return false;  // at its end: the page around it may scroll
    scroll_lines_to(box, *bar, next);
    return true;
}

gfx::Rect text_box_caret_box(const Node& box) {
    const gfx::Rect content = content_of(box);
    const LaidOut& l = laid_out(box, content.width);
    const TextBoxState& s = box_state(box);
    gfx::CaretPlace at{0, 0, gfx::line_metrics(font_of(box)).pitch, 0};
    if (!l.shown.empty()) {
        at = caret_of(box, l, s.caret);
        at.x -= s.scroll_x;
        at.top -= s.scroll_y;
    }
    // A pixel round the bar: it stands on fractions of a pixel.
    const double x = std::clamp(at.x, 0.0, std::max(0.0, content.width - 1));
    return {content.x + x - 1, content.y + at.top - 1, 3, at.height + 2};
}

void paint_text_box(gfx::Painter& p, const Node& box, gfx::Rect content, bool focused, bool caret) {
    const ThemeLook& look = current_look();
    gfx::Color color = look.text;
    if (auto c = brush_color(effective(box, P_Control_Foreground))) color = *c;
    const LaidOut& l = laid_out(box, content.width);
    TextBoxState& s = box_state(box);
    auto caret_bar = [&](double x, double top, double height) {
        x = std::clamp(x, 0.0, std::max(0.0, content.width - 1));
        // A caret the wheel scrolled out of view shows as little as its line.
        double from = std::max(top, 0.0), to = std::min(top + height, content.height);
        if (to > from) p.fill_rectangle({content.x + x, content.y + from, 1, to - from}, look.text);
    };
    if (l.shown.empty()) {
        const PropertyInfo& hint = is_password(box) ? P_PasswordBox_PlaceholderText : P_TextBox_PlaceholderText;
        std::u16string placeholder = get_as<hstring>(box, hint).str();
        s.scroll_x = s.scroll_y = 0;
        if (!placeholder.empty()) {
            gfx::TextOptions options;
            options.max_width = content.width;
            if (wraps(box)) options.wrapping = gfx::TextWrapping::wrap;
            gfx::Color faint = color;
            faint.a = static_cast<std::uint8_t>(faint.a * 0.6);
            p.save();
            p.clip(content);
            p.draw_text(gfx::TextLayout(to_string(placeholder), font_of(box), options), {content.x, content.y}, faint);
            p.restore();
        }
        if (caret) caret_bar(0, 0, gfx::line_metrics(font_of(box)).pitch);
        return;
    }
    keep_caret_in_view(box, l, content);
    gfx::Point origin{content.x - s.scroll_x, content.y - s.scroll_y};
    p.save();
    p.clip(content);
    // The selection's boxes on the lines in view: the theme's fill behind, and
    // the text over it again in the colour that reads on that fill.
    std::vector<gfx::Rect> selected;
    auto [start, length] = text_box_selection(const_cast<Node&>(box));
    if (length > 0) {
        const Value held = text_value(box);
        const std::u16string_view text = text_in(held);
        std::size_t from = utf8_offset(l.shown, to_shown(box, text, start));
        std::size_t to = utf8_offset(l.shown, to_shown(box, text, start + length));
        for (const auto& line : l.layout->lines()) {
            if (origin.y + line.top + line.height < content.y || origin.y + line.top > content.y + content.height)
                continue;
            for (const auto& g : line.glyphs) {
                const std::size_t at = gfx::glyph_offset(line, g);
                if (at < from || at >= to) continue;
                gfx::Rect r{origin.x + g.x, origin.y + line.top, g.advance, line.height};
                if (!selected.empty() && selected.back().y == r.y && std::abs(selected.back().x + selected.back().width - r.x) < 0.01)
                    selected.back().width += r.width;
                else
                    selected.push_back(r);
            }
        }
    }
    const bool vivid = focused;
    for (const gfx::Rect& r : selected) p.fill_rectangle(r, vivid ? look.selection_fill : look.selection_unfocused);
    p.draw_text(*l.layout, origin, color);
    for (const gfx::Rect& r : selected) {
        p.save();
        p.clip(r);
        p.draw_text(*l.layout, origin, vivid ? look.selection_text : color);
        p.restore();
    }
    p.restore();
    if (caret) {
        gfx::CaretPlace at = caret_of(box, l, s.caret);
        caret_bar(at.x - s.scroll_x, at.top - s.scroll_y, at.height);
    }
    if (std::optional<LinesBar> bar = lines_bar(box, l, content_of(box)))
        paint_scroll_thumb(p, bar->column, true, bar->thumb);
}

}  // namespace xaml::impl
