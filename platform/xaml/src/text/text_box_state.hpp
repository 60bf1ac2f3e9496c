// What the text box's sources share: the state a box keeps (its selection, its
// view of the text, its history, the pointer's presses, its laid-out text),
// what a box is (password, read-only, of many lines) and the few steps that one
// concern takes on behalf of another. Private to text/.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/properties.hpp"
#include "text/text_box.hpp"
#include "yat/platform/gfx/text.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/controls.hpp"

namespace xaml::impl {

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
inline constexpr std::size_t kUndoSteps = 100;
inline constexpr std::size_t kUndoBytes = std::size_t{4} << 20;

// A paste that would leave more text than this in a box is cut to fit: a
// character laid out holds some fifty bytes. As much as the history keeps, so
// a paste into an empty box can always be undone.
inline constexpr std::size_t kMostPastedText = kUndoBytes / sizeof(char16_t);

struct LaidOut {
    std::uint64_t version = 0;
    yat::platform::gfx::FontSpec font;
    bool wrap = false;
    double width = 0;  // the width it wraps at; any for a box that does not wrap
    std::u16string shown;
    std::optional<yat::platform::gfx::TextLayout> layout;
    // A position of `shown` and its byte offset in the layout's text, the last
    // one asked for: the caret's, near which the next is asked, in a long text too.
    mutable std::pair<std::size_t, std::size_t> known_byte{0, 0};
};

// What the box showed at the last frame, as far as its changes since need: the
// parts of it they drew anew are found from these at the next frame.
struct ShownBefore {
    bool noted = false;  // a change since the last frame
    bool whole = false;  // one whose parts are not known
    double scroll_x = 0, scroll_y = 0, height = 0;
    bool empty = false;  // the placeholder showed
    std::vector<yat::platform::gfx::Rect> parts;      // in the box: the caret and selection then
    std::vector<std::pair<double, double>> lines;     // tops and bottoms of lines laid out again
};

// An edit of the box's own, as the text's layout is told it: `removed` units at
// `at` replaced by `inserted` units, taking the text from `version` - 1 to `version`.
struct ToldEdit {
    std::uint64_t version = 0;
    std::size_t at = 0, removed = 0, inserted = 0;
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
    std::optional<ToldEdit> told;  // the last edit, for the layouts of the text before it
    ShownBefore shown;
};

inline TextBoxState& box_state(const Node& box) { return state_of<TextBoxState>(const_cast<Node&>(box)); }

inline bool is_password(const Node& box) {
    return class_is(box, Microsoft::UI::Xaml::Controls::PasswordBox::class_info());
}
inline bool read_only(const Node& box) { return !is_password(box) && get_as<bool>(box, P_TextBox_IsReadOnly); }
inline bool multi_line(const Node& box) { return !is_password(box) && get_as<bool>(box, P_TextBox_AcceptsReturn); }
inline bool wraps(const Node& box) {
    return !is_password(box) && get_as<mux::TextWrapping>(box, P_TextBox_TextWrapping) != mux::TextWrapping::NoWrap;
}
// A box whose text may be taller than it: it scrolls by lines, with a bar.
inline bool scrolls_lines(const Node& box) { return multi_line(box) || wraps(box); }
inline std::u16string text_of(const Node& box) { return get_as<hstring>(box, edited_text(box)).str(); }
// The edited property's value as it is held, copied once: a long text is read
// where it lies rather than copied again.
inline Value text_value(const Node& box) { return effective(box, edited_text(box)); }
inline std::u16string_view text_in(const Value& value) {
    const hstring* text = std::get_if<hstring>(&value);
    return text ? std::u16string_view(text->str()) : std::u16string_view();
}
inline std::int32_t size_of(std::u16string_view text) { return static_cast<std::int32_t>(text.size()); }
inline std::int32_t text_size(const Node& box) { return size_of(text_in(text_value(box))); }
inline bool key_down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

inline bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// ---- What a password box shows (password_mask.cpp) ------------------------------

// The text as the box shows it: itself, or a password's mask.
std::u16string shown_of(const Node& box, const std::u16string& text);
// A position of the text as a position of what is shown, and back.
std::size_t to_shown(const Node& box, std::u16string_view text, std::int32_t at);
std::int32_t from_shown(const Node& box, std::u16string_view text, std::size_t at);

// ---- The laid-out text (text_box_layout.cpp) ------------------------------------

// The UTF-8 byte offset in the laid-out text of the UTF-16 position `at`.
std::size_t utf8_offset(std::u16string_view text, std::size_t at);
// The box's text laid out at `width`, again only where it changed.
const LaidOut& laid_out(const Node& box, double width);
// The box less its border and padding, in its own coordinates.
yat::platform::gfx::Rect content_of(const Node& box);
// Where the caret of the text position `at` stands in the laid-out text.
yat::platform::gfx::CaretPlace caret_of(const Node& box, const LaidOut& l, std::int32_t at);
// The text position whose caret stands nearest x for a byte offset found there.
std::int32_t caret_stop_at(const Node& box, const LaidOut& l, std::size_t byte, double x);

// ---- The view (text_box_view.cpp) ----------------------------------------------

// Before a change of the box's text, selection or caret: the parts they show
// now are drawn anew at the next frame, with those they show then.
void note_shown_change(const Node& box);

// The caret moved or the text changed: the view follows the caret again.
void keep_caret_in_view(const Node& box);
// A left press on the lines' scroll bar, taken; false for a press elsewhere.
bool bar_pressed(Node& box, double x, double y);
// The held thumb follows the pointer.
void thumb_moved(Node& box, double y);

// ---- The selection (text_box.cpp) ------------------------------------------------

// Selects from `anchor` to `caret`, raising SelectionChanged unless `quiet`.
void select(Node& box, std::int32_t anchor, std::int32_t caret, bool quiet = false);

// ---- Editing and its history (text_box_history.cpp) -----------------------------

std::int32_t max_length(const Node& box);
// Replaces [from, to) with `text`, cut to the box's MaxLength, and puts the
// caret after it. Answers whether anything changed.
bool replace(Node& box, std::int32_t from, std::int32_t to, std::u16string_view text, Edit::Kind kind);
bool replace_selection(Node& box, std::u16string_view text, Edit::Kind kind);
// Undoes the last step, or (`forward`) redoes the last undone.
void undo(Node& box, bool forward);

// ---- The clipboard (text_box_clipboard.cpp) -------------------------------------

void copy(Node& box, bool cut);
void paste(Node& box);

// ---- Caret stops (text_box_keys.cpp) ---------------------------------------------

// The caret stop (or word start) before or after `at`.
std::int32_t step(std::u16string_view text, std::int32_t at, bool forward, bool by_word);
// The position on the line above or below the caret's.
std::int32_t line_step(Node& box, bool down);

}  // namespace xaml::impl
