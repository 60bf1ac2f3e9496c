// Editing a text box's text and its undo history: each edit a step, typing and
// deleting joined into steps by runs of keys, the history bounded in steps and
// in bytes.
#include "text/text_box_state.hpp"

#include <algorithm>

#include "render/render.hpp"
#include "values/value_controls.hpp"

namespace xaml::impl {

namespace {

// Writes the held text with `removed` units at `at` replaced by `inserted`,
// as this module's own edit: the history stays, and the layouts of the text
// are told what changed rather than find it. The text is edited where it is
// held, not copied: the caller holds no copy of it by then, and writes only a
// change (an edit that puts back what it takes writes nothing, as a write of
// the same text does not).
void write_text(Node& box, std::int32_t at, std::size_t removed, std::u16string_view inserted) {
    TextBoxState& s = box_state(box);
    s.editing = true;
    struct Done {
        TextBoxState& s;
        ~Done() { s.editing = false; }
    } done{s};
    const std::uint64_t version = s.version;
    edit_local_text(box, edited_text(box), static_cast<std::size_t>(at), removed, inserted);
    if (s.version == version + 1)
        s.told = ToldEdit{s.version, static_cast<std::size_t>(at), removed, inserted.size()};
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

}  // namespace

std::int32_t max_length(const Node& box) {
    return get_as<std::int32_t>(box, is_password(box) ? P_PasswordBox_MaxLength : P_TextBox_MaxLength);
}

// Replaces [from, to) with `text`, cut to the box's MaxLength, and puts the
// caret after it. Answers whether anything changed.
bool replace(Node& box, std::int32_t from, std::int32_t to, std::u16string_view text, Edit::Kind kind) {
    Value held = text_value(box);
    const std::u16string_view now = text_in(held);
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
    note_shown_change(box);
    bool keep_group = s.group_open;
    Edit edit{kind, from, std::u16string(now.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))),
              insert, s.anchor, s.caret};
    const bool changes = edit.removed != edit.inserted;
    held = {};  // `now` with it: the write edits the text where it lies
    auto before = text_box_selection(box);
    std::int32_t caret = from + size_of(insert);
    // Before the write, so TextChanged handlers see the caret after the insertion.
    s.anchor = s.caret = caret;
    s.column.reset();
    s.group_open = keep_group;
    remember(s, std::move(edit));
    s.group_open = kind != Edit::Kind::other;
    if (changes) write_text(box, from, static_cast<std::size_t>(to - from), insert);
    keep_caret_in_view(box);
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
    note_shown_change(box);
    Edit edit = std::move(from.back());
    from.pop_back();
    const std::int32_t at = edit.at;
    const std::size_t removed = (forward ? edit.removed : edit.inserted).size();
    std::u16string in = forward ? edit.inserted : edit.removed;
    const bool changes = edit.removed != edit.inserted;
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
    if (changes) write_text(box, at, removed, in);
    keep_caret_in_view(box);
    if (before != text_box_selection(box) && !is_password(box)) raise_routed_event(box, "SelectionChanged");
}

void text_box_text_changed(Node& box) {
    TextBoxState& s = box_state(box);
    ++s.version;
    auto size = static_cast<std::int32_t>(text_in(text_value(box)).size());
    s.anchor = std::min(s.anchor, size);
    s.caret = std::min(s.caret, size);
    if (s.editing) return;  // the edit noted what it draws anew
    note_picture_change_in(box);
    s.undo.clear();
    s.redo.clear();
    s.group_open = false;
    s.column.reset();
}

std::size_t text_box_history_bytes(Node& box) { return history_bytes(box_state(box)); }

}  // namespace xaml::impl
