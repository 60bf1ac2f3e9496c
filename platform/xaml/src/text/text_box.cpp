// Editing in a text box: caret and selection, keys, pointer, clipboard, undo,
// and the wheel and scroll bar of a box of many lines.
#include "text/text_box.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "layout/scrolling.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"
#include "render/theme_look.hpp"
#include "values/value_controls.hpp"
#include "yat/base/log.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/platform/gfx/text_boundaries.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"

namespace xaml {

namespace muxc = Microsoft::UI::Xaml::Controls;
namespace gfx = yat::platform::gfx;
using namespace impl;

namespace impl {
namespace {

// One step of the history: at `at`, `removed` gave way to `inserted`.
struct Edit {
    enum class Kind { typing, deleting, other };
    Kind kind = Kind::other;
    std::int32_t at = 0;
    std::u16string removed, inserted;
    std::int32_t anchor_before = 0, caret_before = 0;
};

// The history keeps this many steps, and no more text than this (what the
// steps removed and inserted, undo and redo together); the oldest go first.
// A step larger than that alone is not kept: it cannot be undone.
constexpr std::size_t kUndoSteps = 100;
constexpr std::size_t kUndoBytes = std::size_t{4} << 20;

// A paste that would leave more text than this in a box is refused whole: a
// character laid out holds some fifty bytes. As much as the history keeps, so
// a paste into an empty box can always be undone.
constexpr std::size_t kMostPastedText = kUndoBytes / sizeof(char16_t);

struct LaidOut {
    std::uint64_t version = 0;
    gfx::FontSpec font;
    bool wrap = false;
    double width = 0;  // the width it wraps at; any for a box that does not wrap
    std::u16string shown;
    std::optional<gfx::TextLayout> layout;
};

struct TextBoxState {
    std::int32_t anchor = 0, caret = 0;
    std::optional<double> column;  // the x that Up and Down keep, from the first of them
    double scroll_x = 0, scroll_y = 0;
    // The wheel or the scroll bar moved the view away from the caret: it stays
    // so until the caret moves or the text is edited.
    bool view_free = false;
    // The scroll bar's thumb held: where it was taken, and the view then.
    std::optional<std::pair<double, double>> thumb_held;
    std::vector<Edit> undo, redo;
    bool group_open = false;  // the next typed character may join the last step
    bool editing = false;     // a write of this module's own: the history stays
    std::uint64_t version = 1;
    // The press that started a pointer selection, and the presses before it;
    // where the held pointer is now.
    bool selecting = false;
    double pointer_x = 0, pointer_y = 0;
    int presses = 0;
    ULONGLONG last_press = 0;
    double last_x = 0, last_y = 0;
    // The text laid out at the two widths a layout pass asks for (a measure's
    // and the arrange's may differ): the older goes when a third is asked for.
    std::array<LaidOut, 2> laid;
    std::size_t last_laid = 0;
};

TextBoxState& box_state(const Node& box) { return state_of<TextBoxState>(const_cast<Node&>(box)); }

bool is_password(const Node& box) { return class_is(box, muxc::PasswordBox::class_info()); }
bool read_only(const Node& box) { return !is_password(box) && get_as<bool>(box, P_TextBox_IsReadOnly); }
bool multi_line(const Node& box) { return !is_password(box) && get_as<bool>(box, P_TextBox_AcceptsReturn); }
bool wraps(const Node& box) {
    return !is_password(box) && get_as<mux::TextWrapping>(box, P_TextBox_TextWrapping) != mux::TextWrapping::NoWrap;
}
// A box whose text may be taller than it: it scrolls by lines, with a bar.
bool scrolls_lines(const Node& box) { return multi_line(box) || wraps(box); }
std::u16string text_of(const Node& box) { return get_as<hstring>(box, edited_text(box)).str(); }
// The edited property's value as it is held, copied once: a long text is read
// where it lies rather than copied again.
Value text_value(const Node& box) { return effective(box, edited_text(box)); }
std::u16string_view text_in(const Value& value) {
    const hstring* text = std::get_if<hstring>(&value);
    return text ? std::u16string_view(text->str()) : std::u16string_view();
}
std::int32_t size_of(const std::u16string& text) { return static_cast<std::int32_t>(text.size()); }
bool key_down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// ---- What the box shows: its text, or a password's mask ---------------------------

std::u16string mask_of(const Node& box) { return get_as<hstring>(box, P_PasswordBox_PasswordChar).str(); }

std::u16string shown_of(const Node& box, const std::u16string& text) {
    if (!is_password(box)) return text;
    std::u16string mask = mask_of(box), shown;
    for (char16_t c : text)
        if (!is_low_surrogate(c)) shown += mask;
    return shown;
}

// A position of the text as a position of what is shown, and back.
std::size_t to_shown(const Node& box, const std::u16string& text, std::int32_t at) {
    if (!is_password(box)) return static_cast<std::size_t>(at);
    auto characters = static_cast<std::size_t>(
        std::count_if(text.begin(), text.begin() + at, [](char16_t c) { return !is_low_surrogate(c); }));
    return characters * mask_of(box).size();
}
std::int32_t from_shown(const Node& box, const std::u16string& text, std::size_t at) {
    if (!is_password(box)) return static_cast<std::int32_t>(at);
    std::size_t mask = std::max<std::size_t>(1, mask_of(box).size()), wanted = (at + mask / 2) / mask, seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_low_surrogate(text[i])) continue;
        if (seen++ == wanted) return static_cast<std::int32_t>(i);
    }
    return size_of(text);
}

// UTF-16 positions and the UTF-8 byte offsets of the laid-out text.
std::size_t utf8_offset(std::u16string_view text, std::size_t at) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text.size() && i < at; ++i) {
        char16_t c = text[i];
        if (c < 0x80) bytes += 1;
        else if (c < 0x800) bytes += 2;
        else if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) bytes += 4, ++i;
        else bytes += 3;  // a lone surrogate is laid out as U+FFFD
    }
    return bytes;
}
std::size_t utf16_offset(std::u16string_view text, std::size_t byte) {
    std::size_t bytes = 0, i = 0;
    while (i < text.size() && bytes < byte) {
        char16_t c = text[i];
        bool pair = is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1]);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : pair ? 4 : 3;
        i += pair ? 2 : 1;
    }
    return i;
}

// ---- The text laid out once per change ------------------------------------------

bool same_font(const gfx::FontSpec& a, const gfx::FontSpec& b) {
    return a.family == b.family && a.size == b.size && a.weight == b.weight && a.style == b.style;
}

// The byte offset in the laid-out text of a position of the shown text,
// counted from its nearer end: at the end of a long text it costs nothing.
std::size_t byte_of(const LaidOut& l, std::size_t at) {
    std::u16string_view shown = l.shown;
    at = std::min(at, shown.size());
    if (at <= shown.size() / 2) return utf8_offset(shown, at);
    return l.layout->runs().front().text.size() - utf8_offset(shown.substr(at), shown.size() - at);
}

// Lays out again only what changed from the text laid out to `shown`: the part
// between what both start with and what both end with.
void lay_out_change(LaidOut& l, std::u16string_view shown) {
    std::u16string_view before = l.shown;
    std::size_t common = std::min(before.size(), shown.size());
    auto head = static_cast<std::size_t>(
        std::mismatch(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(common), shown.begin()).first -
        before.begin());
    std::size_t tail = 0;
    while (tail < common - head && before[before.size() - 1 - tail] == shown[shown.size() - 1 - tail]) ++tail;
    // Never between the halves of a surrogate pair.
    if (head > 0 && is_high_surrogate(shown[head - 1])) --head;
    if (tail > 0 && is_low_surrogate(shown[shown.size() - tail])) --tail;
    std::u16string_view removed = before.substr(head, before.size() - tail - head);
    std::u16string_view inserted = shown.substr(head, shown.size() - tail - head);
    std::size_t from = byte_of(l, head);
    l.layout->replace(from, from + utf8_offset(removed, removed.size()), to_string(inserted));
    l.shown.replace(head, removed.size(), inserted);
}

// Laid out when the text, the font or (for a box that wraps) the width changed
// since the last time: measure, painting and every hit test share it. A change
// of the text alone lays out again only the lines it touches.
const LaidOut& laid_out(const Node& box, double width) {
    TextBoxState& s = box_state(box);
    gfx::FontSpec font = font_of(box);
    bool wrap = wraps(box);
    for (std::size_t i = 0; i < s.laid.size(); ++i) {
        const LaidOut& l = s.laid[i];
        if (l.layout && l.version == s.version && same_font(l.font, font) && l.wrap == wrap &&
            (!wrap || l.width == width)) {
            s.last_laid = i;
            return l;
        }
    }
    const Value text = text_value(box);
    std::u16string password_shown = is_password(box) ? shown_of(box, std::u16string(text_in(text))) : std::u16string();
    std::u16string_view shown = is_password(box) ? std::u16string_view(password_shown) : text_in(text);
    for (std::size_t i = 0; i < s.laid.size(); ++i) {
        LaidOut& l = s.laid[i];
        if (l.layout && same_font(l.font, font) && l.wrap == wrap && (!wrap || l.width == width)) {
            lay_out_change(l, shown);
            l.version = s.version;
            s.last_laid = i;
            return l;
        }
    }
    s.last_laid = (s.last_laid + 1) % s.laid.size();
    LaidOut& l = s.laid[s.last_laid];
    gfx::TextOptions options;
    if (wrap) {
        options.wrapping = gfx::TextWrapping::wrap;
        options.max_width = width;
    }
    l.shown = shown;
    l.layout.emplace(to_string(l.shown), font, options);
    l.version = s.version;
    l.font = std::move(font);
    l.wrap = wrap;
    l.width = width;
    return l;
}

gfx::Rect content_of(const Node& box) {
    mux::Thickness b = get_as<mux::Thickness>(box, P_Control_BorderThickness);
    mux::Thickness p = get_as<mux::Thickness>(box, P_Control_Padding);
    double left = b.Left + p.Left, top = b.Top + p.Top;
    return {left, top, std::max(0.0, box.layout.w - left - b.Right - p.Right),
            std::max(0.0, box.layout.h - top - b.Bottom - p.Bottom)};
}

// Where the caret of the text position `at` stands in the laid-out text.
gfx::CaretPlace caret_of(const Node& box, const LaidOut& l, std::int32_t at) {
    // Only a password box shows another text than its own.
    std::size_t shown = is_password(box) ? to_shown(box, text_of(box), at) : static_cast<std::size_t>(at);
    return gfx::caret_place(*l.layout, byte_of(l, shown));
}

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

void keep_caret_in_view(const Node& box) {
    box_state(box).view_free = false;
    gfx::Rect content = content_of(box);
    keep_caret_in_view(box, laid_out(box, content.width), content);
}

// The text position a caret stands at for a byte offset of the laid-out text
// found at the layout's x. The layout knows code points; a caret stops only
// between whole characters: the cluster's edge nearer x.
std::int32_t caret_stop_at(const Node& box, const LaidOut& l, std::size_t byte, double x) {
    std::size_t shown = utf16_offset(l.shown, byte);
    std::u16string text = text_of(box);
    auto at = static_cast<std::size_t>(from_shown(box, text, shown));
    if (gfx::is_caret_stop(text, at)) return static_cast<std::int32_t>(at);
    std::size_t before = gfx::previous_caret_stop(text, at), after = gfx::next_caret_stop(text, before);
    double to_before = std::abs(caret_of(box, l, static_cast<std::int32_t>(before)).x - x);
    double to_after = std::abs(caret_of(box, l, static_cast<std::int32_t>(after)).x - x);
    return static_cast<std::int32_t>(to_before <= to_after ? before : after);
}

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

// The scroll bar of a box whose lines are taller than its content: a column
// over the box's right edge inside its border, in the box's own coordinates,
// as a scroll viewer's bar lies over its content. None while all lines show.
struct LinesBar {
    gfx::Rect column;
    double range = 0;  // how far the text scrolls
    ThumbSpan thumb;
};
std::optional<LinesBar> lines_bar(const Node& box, const LaidOut& l, gfx::Rect content) {
    double range = l.layout->height() - content.height;
    if (!scrolls_lines(box) || range < 0.5) return std::nullopt;  // not for a rounding of the box's height
    mux::Thickness b = get_as<mux::Thickness>(box, P_Control_BorderThickness);
    gfx::Rect column{std::max(0.0, box.layout.w - b.Right - kScrollBarThickness), b.Top, kScrollBarThickness,
                     std::max(0.0, box.layout.h - b.Top - b.Bottom)};
    return LinesBar{column, range, scroll_thumb(column.height, range, content.height, box_state(box).scroll_y)};
}

// Moves the view of the box's lines to `scroll_y`, away from the caret.
void scroll_lines_to(Node& box, const LinesBar& bar, double scroll_y) {
    TextBoxState& s = box_state(box);
    s.scroll_y = std::clamp(scroll_y, 0.0, bar.range);
    s.view_free = true;
    note_picture_change();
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
    if (along >= bar->thumb.at && along < bar->thumb.at + bar->thumb.length)
        s.thumb_held = std::pair{y, s.scroll_y};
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

// ---- Selection --------------------------------------------------------------------

void select(Node& box, std::int32_t anchor, std::int32_t caret, bool quiet = false) {
    auto size = size_of(text_of(box));
    anchor = std::clamp(anchor, 0, size);
    caret = std::clamp(caret, 0, size);
    TextBoxState& s = box_state(box);
    note_picture_change();
    if (s.anchor == anchor && s.caret == caret) return;
    auto before = text_box_selection(box);
    s.anchor = anchor;
    s.caret = caret;
    s.group_open = false;
    keep_caret_in_view(box);
    if (!quiet && before != text_box_selection(box) && !is_password(box)) raise_routed_event(box, "SelectionChanged");
}

// ---- Editing and its history --------------------------------------------------

// Writes the text as this module's own edit: the history stays.
void write_text(Node& box, std::u16string text) {
    TextBoxState& s = box_state(box);
    s.editing = true;
    struct Done {
        TextBoxState& s;
        ~Done() { s.editing = false; }
    } done{s};
    set_local(box, edited_text(box), hstring(std::move(text)));
}

std::size_t step_bytes(const Edit& edit) { return (edit.removed.size() + edit.inserted.size()) * sizeof(char16_t); }
std::size_t history_bytes(const TextBoxState& s) {
    std::size_t bytes = 0;
    for (const auto* steps : {&s.undo, &s.redo})
        for (const Edit& edit : *steps) bytes += step_bytes(edit);
    return bytes;
}

// Whether the edit joined the step before: typing joins it while it goes on
// where that one ended; a word begins a step of its own, as do the deletions
// of each run of keys.
bool join_last_step(TextBoxState& s, const Edit& edit) {
    Edit* last = s.undo.empty() ? nullptr : &s.undo.back();
    if (!s.group_open || !last || last->kind != edit.kind || edit.removed.empty() != (edit.kind == Edit::Kind::typing))
        return false;
    if (edit.kind == Edit::Kind::typing && last->at + size_of(last->inserted) == edit.at &&
        !(edit.inserted != u" " && !last->inserted.empty() && last->inserted.back() == u' ')) {
        last->inserted += edit.inserted;
        return true;
    }
    if (edit.kind == Edit::Kind::deleting && edit.inserted.empty()) {
        if (edit.at + size_of(edit.removed) == last->at) {  // Backspace on and on
            last->removed = edit.removed + last->removed;
            last->at = edit.at;
            return true;
        }
        if (edit.at == last->at) {  // Delete on and on
            last->removed += edit.removed;
            return true;
        }
    }
    return false;
}

// A step joined grows as a new one does: the bounds hold after either.
void remember(TextBoxState& s, Edit edit) {
    s.redo.clear();
    if (!join_last_step(s, edit)) s.undo.push_back(std::move(edit));
    if (s.undo.size() > kUndoSteps) s.undo.erase(s.undo.begin());
    std::size_t bytes = history_bytes(s), first = 0;
    for (; first < s.undo.size() && bytes > kUndoBytes; ++first) bytes -= step_bytes(s.undo[first]);
    s.undo.erase(s.undo.begin(), s.undo.begin() + static_cast<std::ptrdiff_t>(first));
}

std::int32_t max_length(const Node& box) {
    return get_as<std::int32_t>(box, is_password(box) ? P_PasswordBox_MaxLength : P_TextBox_MaxLength);
}

// Replaces [from, to) with `text`, cut to the box's MaxLength, and puts the
// caret after it. Answers whether anything changed.
bool replace(Node& box, std::int32_t from, std::int32_t to, std::u16string_view text, Edit::Kind kind) {
    std::u16string now = text_of(box);
    from = std::clamp(from, 0, size_of(now));
    to = std::clamp(to, from, size_of(now));
    std::u16string insert(text);
    std::int32_t limit = max_length(box);
    if (limit > 0) {
        auto room = std::max<std::int64_t>(0, limit - (std::ssize(now) - (to - from)));
        if (std::ssize(insert) > room) {
            insert.resize(static_cast<std::size_t>(room));
            if (!insert.empty() && is_high_surrogate(insert.back())) insert.pop_back();  // never half a character
        }
    }
    if (insert.empty() && from == to) return false;
    TextBoxState& s = box_state(box);
    bool keep_group = s.group_open;
    Edit edit{kind, from, now.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)), insert,
              s.anchor, s.caret};
    now.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), insert);
    auto before = text_box_selection(box);
    std::int32_t caret = from + size_of(insert);
    // Before the write, so TextChanged handlers see the caret after the insertion.
    s.anchor = s.caret = caret;
    s.column.reset();
    s.group_open = keep_group;
    remember(s, std::move(edit));
    s.group_open = kind != Edit::Kind::other;
    write_text(box, std::move(now));
    keep_caret_in_view(box);
    note_picture_change();
    if (before != text_box_selection(box) && !is_password(box)) raise_routed_event(box, "SelectionChanged");
    return true;
}

bool replace_selection(Node& box, std::u16string_view text, Edit::Kind kind) {
    auto [start, length] = text_box_selection(box);
    return replace(box, start, start + length, text, kind);
}

void undo(Node& box, bool forward) {
    TextBoxState& s = box_state(box);
    auto& from = forward ? s.redo : s.undo;
    if (from.empty() || read_only(box)) return;
    Edit edit = std::move(from.back());
    from.pop_back();
    std::u16string now = text_of(box);
    const std::u16string& out = forward ? edit.removed : edit.inserted;
    const std::u16string& in = forward ? edit.inserted : edit.removed;
    now.replace(static_cast<std::size_t>(edit.at), out.size(), in);
    auto before = text_box_selection(box);
    if (forward) {
        s.anchor = s.caret = edit.at + size_of(in);
    } else {
        s.anchor = edit.anchor_before;
        s.caret = edit.caret_before;
    }
    s.group_open = false;
    s.column.reset();
    (forward ? s.undo : s.redo).push_back(std::move(edit));
    write_text(box, std::move(now));
    keep_caret_in_view(box);
    note_picture_change();
    if (before != text_box_selection(box) && !is_password(box)) raise_routed_event(box, "SelectionChanged");
}

// ---- The clipboard, through the system's calls --------------------------------

bool put_on_clipboard(std::u16string_view text) {
    if (!OpenClipboard(nullptr)) return false;
    bool done = false;
    if (EmptyClipboard()) {
        std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (void* memory = block ? GlobalLock(block) : nullptr) {
            std::memcpy(memory, text.data(), text.size() * sizeof(char16_t));
            static_cast<char16_t*>(memory)[text.size()] = 0;
            GlobalUnlock(block);
            done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        if (block && !done) GlobalFree(block);
    }
    CloseClipboard();
    return done;
}

std::optional<std::u16string> clipboard_text() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::u16string> text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const char16_t*>(GlobalLock(block))) {
            const char16_t* end = units + GlobalSize(block) / sizeof(char16_t);
            text.emplace(units, std::find(units, end, u'\0'));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

void copy(Node& box, bool cut) {
    if (is_password(box)) return;  // a secret never leaves the box
    auto [start, length] = text_box_selection(box);
    if (length == 0) return;
    std::u16string text = text_of(box).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    if (!put_on_clipboard(text) || !cut || read_only(box)) return;
    box_state(box).group_open = false;
    replace_selection(box, u"", Edit::Kind::other);
}

void paste(Node& box) {
    if (read_only(box)) return;
    std::optional<std::u16string> text = clipboard_text();
    if (!text) return;
    if (multi_line(box)) {
        // The box keeps its line breaks as CR alone, however they came.
        std::u16string lines;
        for (std::size_t i = 0; i < text->size(); ++i) {
            char16_t c = (*text)[i];
            if (c == u'\r' && i + 1 < text->size() && (*text)[i + 1] == u'\n') ++i;
            lines += c == u'\n' ? u'\r' : c;
        }
        *text = std::move(lines);
    } else if (auto cut = text->find_first_of(u"\r\n"); cut != std::u16string::npos) {
        text->resize(cut);  // a single line keeps what comes before the first line break
    }
    auto selected = static_cast<std::size_t>(text_box_selection(box).second);
    std::size_t held = text_in(text_value(box)).size() - selected + text->size();
    auto limit = static_cast<std::size_t>(std::max(0, max_length(box)));
    if (held > kMostPastedText && (limit == 0 || limit > kMostPastedText)) {
        YAT_LOG(warn, "yat_platform::xaml", "a paste refused: the text box would hold {} characters, more than {}",
                held, kMostPastedText);
        return;
    }
    box_state(box).group_open = false;
    replace_selection(box, *text, Edit::Kind::other);
}

// ---- Keys -------------------------------------------------------------------------

std::int32_t step(const std::u16string& text, std::int32_t at, bool forward, bool by_word) {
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
    std::u16string text = text_of(box);
    if (!down && at.line == 0) return 0;
    if (down && at.line + 1 >= lines.size()) return size_of(text);
    const auto& line = lines[down ? at.line + 1 : at.line - 1];
    std::size_t byte = gfx::offset_at_point(*l.layout, column, line.top + line.height / 2);
    return caret_stop_at(box, l, byte, column);
}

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

// The paragraph around `at` that a triple click selects in a box of many
// lines: the text between the line breaks before and after it, without them.
std::pair<std::int32_t, std::int32_t> paragraph_around(const std::u16string& text, std::int32_t at) {
    std::size_t from = text.find_last_of(u"\r\n", static_cast<std::size_t>(std::max(0, at - 1)));
    from = at == 0 || from == std::u16string::npos ? 0 : from + 1;
    std::size_t to = std::min(text.find_first_of(u"\r\n", static_cast<std::size_t>(at)), text.size());
    return {static_cast<std::int32_t>(from), static_cast<std::int32_t>(to)};
}

bool delete_key(Node& box, bool forward, bool by_word) {
    if (read_only(box)) return true;
    auto [start, length] = text_box_selection(box);
    if (length > 0) return replace(box, start, start + length, u"", Edit::Kind::other), true;
    std::u16string text = text_of(box);
    std::int32_t other = step(text, start, forward, by_word);
    // Backspace takes back the last code point typed, not a whole cluster: a
    // letter keeps its base when only the mark typed after it was wrong.
    if (!by_word && !forward && start > 0)
        other = start - (start >= 2 && is_low_surrogate(text[start - 1]) && is_high_surrogate(text[start - 2]) ? 2 : 1);
    replace(box, std::min(start, other), std::max(start, other), u"", Edit::Kind::deleting);
    return true;
}

}  // namespace

// ---- Entry points ------------------------------------------------------------------

const PropertyInfo& edited_text(const Node& box) { return is_password(box) ? P_PasswordBox_Password : P_TextBox_Text; }

std::pair<std::int32_t, std::int32_t> text_box_selection(Node& box) {
    TextBoxState& s = box_state(box);
    return {std::min(s.anchor, s.caret), std::abs(s.caret - s.anchor)};
}

void set_text_box_selection(Node& box, std::int32_t start, std::int32_t length, bool quiet) {
    auto size = size_of(text_of(box));
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    select(box, start, start + length, quiet);
    box_state(box).column.reset();
}

void text_box_text_changed(Node& box) {
    TextBoxState& s = box_state(box);
    ++s.version;
    auto size = static_cast<std::int32_t>(text_in(text_value(box)).size());
    s.anchor = std::min(s.anchor, size);
    s.caret = std::min(s.caret, size);
    note_picture_change();
    if (s.editing) return;
    s.undo.clear();
    s.redo.clear();
    s.group_open = false;
    s.column.reset();
}

void text_box_shown_changed(Node& box) {
    ++box_state(box).version;
    note_picture_change();
}

std::size_t text_box_history_bytes(Node& box) { return history_bytes(box_state(box)); }

std::size_t text_box_glyph_room(Node& box) {
    std::size_t room = 0;
    for (const LaidOut& l : box_state(box).laid)
        if (l.layout)
            for (const gfx::TextLayout::Line& line : l.layout->lines()) room += line.glyphs.capacity();
    return room;
}

void text_box_focused_by_keyboard(Node& box) {
    auto size = size_of(text_of(box));
    select(box, size, size);
}

bool text_box_key(Node& box, WORD key) {
    bool shift = key_down(VK_SHIFT), control = key_down(VK_CONTROL);
    if (key_down(VK_MENU)) return false;
    TextBoxState& s = box_state(box);
    std::u16string text = text_of(box);
    auto [start, length] = text_box_selection(box);
    switch (key) {
        case VK_LEFT:
        case VK_RIGHT: {
            bool forward = key == VK_RIGHT;
            if (length > 0 && !shift && !control) move_caret(box, forward ? start + length : start, false);
            else move_caret(box, step(text, s.caret, forward, control), shift);
            return true;
        }
        case VK_UP:
        case VK_DOWN:
            if (!multi_line(box)) return false;  // a single line leaves them to its neighbours
            move_caret(box, line_step(box, key == VK_DOWN), shift, true);
            return true;
        case VK_HOME:
        case VK_END:
            move_caret(box, control ? (key == VK_END ? size_of(text) : 0) : line_end(box, key == VK_END), shift);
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
            select(box, 0, size_of(text));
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

void text_box_pointer(Node& box, UINT message, bool left_down, double x, double y) {
    TextBoxState& s = box_state(box);
    if (message == WM_LBUTTONDOWN && bar_pressed(box, x, y)) return;
    if (message == WM_LBUTTONDOWN) {
        ULONGLONG now = GetTickCount64();
        bool again = s.presses > 0 && now - s.last_press <= GetDoubleClickTime() &&
                     std::abs(x - s.last_x) <= GetSystemMetrics(SM_CXDRAG) &&
                     std::abs(y - s.last_y) <= GetSystemMetrics(SM_CYDRAG);
        s.presses = again ? s.presses + 1 : 1;
        s.last_press = now;
        s.last_x = x;
        s.last_y = y;
        std::int32_t at = position_at(box, x, y);
        std::u16string text = text_of(box);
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

void text_box_frame(Node& box) {
    TextBoxState& s = box_state(box);
    if (!s.selecting) return;
    auto [ox, oy] = origin_of(box);
    gfx::Rect content = content_of(box);
    double x = s.pointer_x - ox - content.x, y = s.pointer_y - oy - content.y;
    bool before = multi_line(box) ? y < 0 : x < 0;
    bool after = multi_line(box) ? y > content.height : x > content.width;
    if (!before && !after) return;
    std::int32_t to = multi_line(box) ? line_step(box, after) : step(text_of(box), s.caret, after, false);
    select(box, s.anchor, to);
}

TextSize text_box_measure(Node& box, double available_width) {
    const LaidOut& l = laid_out(box, available_width);
    if (!l.shown.empty()) return {l.layout->width(), l.layout->height()};
    const PropertyInfo& placeholder = is_password(box) ? P_PasswordBox_PlaceholderText : P_TextBox_PlaceholderText;
    return measure_text(get_as<hstring>(box, placeholder).str(), font_of(box), wraps(box), available_width);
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
        std::u16string text = text_of(box);
        std::size_t from = utf8_offset(l.shown, to_shown(box, text, start));
        std::size_t to = utf8_offset(l.shown, to_shown(box, text, start + length));
        for (const auto& line : l.layout->lines()) {
            if (origin.y + line.top + line.height < content.y || origin.y + line.top > content.y + content.height)
                continue;
            for (const auto& g : line.glyphs) {
                if (g.offset < from || g.offset >= to) continue;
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

}  // namespace impl

namespace Microsoft::UI::Xaml::Controls {

std::int32_t TextBox::SelectionStart() const { return text_box_selection(self(*this)).first; }
void TextBox::SelectionStart(std::int32_t start) const { Select(start, 0); }
std::int32_t TextBox::SelectionLength() const { return text_box_selection(self(*this)).second; }
void TextBox::SelectionLength(std::int32_t length) const { Select(SelectionStart(), length); }
hstring TextBox::SelectedText() const {
    auto [s, l] = text_box_selection(self(*this));
    return hstring(Text().str().substr(static_cast<std::size_t>(s), static_cast<std::size_t>(l)));
}
void TextBox::Select(std::int32_t start, std::int32_t length) const {
    if (start < 0 || length < 0) throw hresult_error(E_INVALIDARG);
    set_text_box_selection(self(*this), start, length, false);
}
void TextBox::SelectAll() const { Select(0, static_cast<std::int32_t>(Text().size())); }
bool TextBox::CanUndo() const { return !box_state(self(*this)).undo.empty(); }
bool TextBox::CanRedo() const { return !box_state(self(*this)).redo.empty(); }
void TextBox::Undo() const { undo(self(*this), false); }
void TextBox::Redo() const { undo(self(*this), true); }
void TextBox::ClearUndoRedoHistory() const {
    TextBoxState& s = box_state(self(*this));
    s.undo.clear();
    s.redo.clear();
}
void TextBox::CutSelectionToClipboard() const { copy(self(*this), true); }
void TextBox::CopySelectionToClipboard() const { copy(self(*this), false); }
void TextBox::PasteFromClipboard() const { paste(self(*this)); }

// The only selection a password box offers its code is the whole password.
void PasswordBox::SelectAll() const {
    set_text_box_selection(self(*this), 0, static_cast<std::int32_t>(Password().size()), false);
}
void PasswordBox::PasteFromClipboard() const { paste(self(*this)); }

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
