// The keys of a text box: the caret's steps by character, word and line, with
// Shift widening the selection; deleting; typed characters; and the shortcuts
// for the clipboard, select all and undo.
#include "text/text_box_state.hpp"

#include <algorithm>

#include "yat/platform/gfx/text_boundaries.hpp"
#include "yat/platform/win32/input.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;

std::int32_t step(std::u16string_view text, std::int32_t at, bool forward, bool by_word) {
    auto from = static_cast<std::size_t>(at);
    if (by_word)
        return static_cast<std::int32_t>(forward ? gfx::next_word_start(text, from) : gfx::previous_word_start(text, from));
    return static_cast<std::int32_t>(forward ? gfx::next_caret_stop(text, from) : gfx::previous_caret_stop(text, from));
}

// Up and Down in a box of many lines: the line above or below at the x the
// first of them started from.
std::int32_t line_step(Node& box, bool down) {
    TextBoxState& s = box_state(box);
    gfx::Rect content = content_of(box);
    const LaidOut& l = laid_out(box, content.width);
    gfx::CaretPlace at = caret_of(box, l, s.caret);
    double column = s.column.value_or(at.x);
    const auto& lines = l.layout->lines();
    if (!down && at.line == 0) return 0;
    if (down && at.line + 1 >= lines.size()) return text_size(box);
    const auto& line = lines[down ? at.line + 1 : at.line - 1];
    std::size_t byte = gfx::offset_at_point(*l.layout, column, line.top + line.height / 2);
    return caret_stop_at(box, l, byte, column);
}

namespace {

// Home and End: the ends of the caret's line.
std::int32_t line_end(Node& box, bool end) {
    TextBoxState& s = box_state(box);
    gfx::Rect content = content_of(box);
    const LaidOut& l = laid_out(box, content.width);
    const auto& line = l.layout->lines()[caret_of(box, l, s.caret).line];
    double x = end ? 1e12 : 0;
    std::size_t byte = end ? gfx::offset_at_point(*l.layout, x, line.top + line.height / 2) : line.begin;
    return caret_stop_at(box, l, byte, x);
}

// Moves the caret to `to`; with Shift the anchor stays and the selection grows.
void move_caret(Node& box, std::int32_t to, bool extend, bool keep_column = false) {
    TextBoxState& s = box_state(box);
    std::optional<double> column = s.column;
    if (keep_column && !column) {
        gfx::Rect content = content_of(box);
        column = caret_of(box, laid_out(box, content.width), s.caret).x;
    }
    select(box, extend ? s.anchor : to, to);
    s.column = keep_column ? column : std::nullopt;
}

bool delete_key(Node& box, bool forward, bool by_word) {
    if (read_only(box)) return true;
    auto [start, length] = text_box_selection(box);
    if (length > 0) return replace(box, start, start + length, u"", Edit::Kind::other), true;
    std::int32_t other = start;
    {
        // Let go before the edit, which writes the text where it lies while nothing else holds it.
        const Value held = text_value(box);
        const std::u16string_view text = text_in(held);
        other = step(text, start, forward, by_word);
        // Backspace takes back the last code point typed, not a whole cluster: a
        // letter keeps its base when only the mark typed after it was wrong.
        if (!by_word && !forward && start > 0)
            other = start - (start >= 2 && is_low_surrogate(text[start - 1]) && is_high_surrogate(text[start - 2]) ? 2 : 1);
    }
    replace(box, std::min(start, other), std::max(start, other), u"", Edit::Kind::deleting);
    return true;
}

}  // namespace

void text_box_focused_by_keyboard(Node& box) {
    auto size = text_size(box);
    select(box, size, size);
}

bool text_box_key(Node& box, WORD key) {
    bool shift = key_down(VK_SHIFT), control = key_down(VK_CONTROL);
    if (key_down(VK_MENU)) return false;
    TextBoxState& s = box_state(box);
    // The text is read by the keys that move the caret, and let go before any
    // edit: an edit writes it where it lies while nothing else holds it.
    auto [start, length] = text_box_selection(box);
    switch (key) {
        case VK_LEFT:
        case VK_RIGHT: {
            bool forward = key == VK_RIGHT;
            if (length > 0 && !shift && !control) move_caret(box, forward ? start + length : start, false);
            else move_caret(box, step(text_in(text_value(box)), s.caret, forward, control), shift);
            return true;
        }
        case VK_UP:
        case VK_DOWN:
            if (!multi_line(box)) return false;  // a single line leaves them to its neighbours
            move_caret(box, line_step(box, key == VK_DOWN), shift, true);
            return true;
        case VK_HOME:
        case VK_END:
            move_caret(box, control ? (key == VK_END ? text_size(box) : 0) : line_end(box, key == VK_END), shift);
            return true;
        case VK_BACK:
            return delete_key(box, false, control);
        case VK_DELETE:
            if (shift && !control) return copy(box, true), true;
            return delete_key(box, true, control);
        case VK_INSERT:
            if (control && !shift) return copy(box, false), true;
            if (shift && !control) return paste(box), true;
            return false;
        default:
            break;
    }
    if (!control) return false;
    switch (key) {
        case 'A':
            select(box, 0, text_size(box));
            return true;
        case 'C':
            return copy(box, false), true;
        case 'X':
            return copy(box, true), true;
        case 'V':
            return paste(box), true;
        case 'Z':
            undo(box, shift);
            return true;
        case 'Y':
            undo(box, true);
            return true;
        default:
            return false;
    }
}

void text_box_character(Node& box, char16_t character) {
    if (read_only(box)) return;
    if (character == u'\r') {
        if (multi_line(box)) replace_selection(box, u"\r", Edit::Kind::other);
        return;
    }
    if (character < 0x20 || character == 0x7F) return;
    replace_selection(box, std::u16string_view(&character, 1), Edit::Kind::typing);
}

}  // namespace xaml::impl
