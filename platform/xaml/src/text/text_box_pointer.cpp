// Selecting with the pointer in a text box: a click places the caret, Shift+click
// widens the selection, a drag selects (going on past the box's edge at each
// frame), a double click a word and a triple click a line or paragraph.
#include "text/text_box_state.hpp"

#include <algorithm>
#include <cmath>

#include "hosting/island.hpp"
#include "layout/layout.hpp"
#include "yat/platform/gfx/text_boundaries.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/drag_box.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;

namespace {

// The text position nearest an island point.
std::int32_t position_at(const Node& box, double x, double y) {
    auto [ox, oy] = origin_of(box);
    gfx::Rect content = content_of(box);
    const LaidOut& l = laid_out(box, content.width);
    TextBoxState& s = box_state(box);
    double pointer = x - ox - content.x + s.scroll_x;
    std::size_t byte = gfx::offset_at_point(*l.layout, pointer, y - oy - content.y + s.scroll_y);
    return caret_stop_at(box, l, byte, pointer);
}

// The paragraph around `at` that a triple click selects in a box of many
// lines: the text between the line breaks before and after it, without them.
std::pair<std::int32_t, std::int32_t> paragraph_around(std::u16string_view text, std::int32_t at) {
    std::size_t from = text.find_last_of(u"\r\n", static_cast<std::size_t>(std::max(0, at - 1)));
    from = at == 0 || from == std::u16string_view::npos ? 0 : from + 1;
    std::size_t to = std::min(text.find_first_of(u"\r\n", static_cast<std::size_t>(at)), text.size());
    return {static_cast<std::int32_t>(from), static_cast<std::int32_t>(to)};
}

}  // namespace

void text_box_pointer(Node& box, UINT message, bool left_down, double x, double y) {
    TextBoxState& s = box_state(box);
    if (message == WM_LBUTTONDOWN && bar_pressed(box, x, y)) return;
    if (message == WM_LBUTTONDOWN) {
        ULONGLONG now = GetTickCount64();
        NodePtr island = island_of(box);
        bool again = s.presses > 0 && now - s.last_press <= GetDoubleClickTime() &&
                     yat::platform::xaml::drag_box(island ? island_data(*island).scale : 1).holds(x - s.last_x, y - s.last_y);
        s.presses = again ? s.presses + 1 : 1;
        s.last_press = now;
        s.last_x = x;
        s.last_y = y;
        std::int32_t at = position_at(box, x, y);
        const Value held = text_value(box);
        const std::u16string_view text = text_in(held);
        if (s.presses == 2 && !is_password(box)) {
            auto [from, to] = gfx::word_around(text, static_cast<std::size_t>(at));
            select(box, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
        } else if (s.presses >= 3) {
            auto [from, to] = multi_line(box) ? paragraph_around(text, at) : std::pair{0, size_of(text)};
            select(box, from, to);
        } else {
            select(box, key_down(VK_SHIFT) ? s.anchor : at, at);
        }
        s.column.reset();
        s.selecting = s.presses == 1;
        s.pointer_x = x;
        s.pointer_y = y;
        return;
    }
    if (message == WM_MOUSEMOVE && left_down && s.thumb_held) return thumb_moved(box, y);
    if (message == WM_MOUSEMOVE && left_down && s.selecting) {
        s.pointer_x = x;
        s.pointer_y = y;
        select(box, s.anchor, position_at(box, x, y));
        return;
    }
    if (message == WM_LBUTTONUP || !left_down) {
        s.selecting = false;
        s.thumb_held.reset();
    }
}

bool text_box_thumb_held(const Node& box) { return box_state(box).thumb_held.has_value(); }

void text_box_frame(Node& box) {
    TextBoxState& s = box_state(box);
    if (!s.selecting) return;
    auto [ox, oy] = origin_of(box);
    gfx::Rect content = content_of(box);
    double x = s.pointer_x - ox - content.x, y = s.pointer_y - oy - content.y;
    bool before = multi_line(box) ? y < 0 : x < 0;
    bool after = multi_line(box) ? y > content.height : x > content.width;
    if (!before && !after) return;
    std::int32_t to = multi_line(box) ? line_step(box, after) : step(text_in(text_value(box)), s.caret, after, false);
    select(box, s.anchor, to);
}

}  // namespace xaml::impl
