// A text box's selection, and the TextBox and PasswordBox methods that reach its
// editing. The rest is by concern: its state (text_box_state.hpp), the laid-out
// text, the view, the pointer, the keys, the history and the clipboard.
#include "text/text_box.hpp"

#include <algorithm>

#include "render/render.hpp"
#include "text/text_box_state.hpp"
#include "values/value_controls.hpp"

namespace xaml {

using namespace impl;

namespace impl {

// Clamps both ends to the text, then stores them as given: the caret may lie before the anchor. An
// unchanged pair returns early, leaving the open typing step as it was.
void select(Node& box, std::int32_t anchor, std::int32_t caret, bool quiet) {
    auto size = text_size(box);
    anchor = std::clamp(anchor, 0, size);
    caret = std::clamp(caret, 0, size);
    TextBoxState& s = box_state(box);
    note_shown_change(box);
    if (s.anchor == anchor && s.caret == caret) return;
    auto before = text_box_selection(box);
    s.anchor = anchor;
    s.caret = caret;
    // A moved caret ends the run of keys: the next typed character starts an undo step of its own,
    // even where the last one stopped.
    s.group_open = false;
    keep_caret_in_view(box);
    // Compared as start and length, so swapping the ends, 2 and 5 to 5 and 2, raises nothing.
    if (!quiet && before != text_box_selection(box) && !is_password(box)) raise_routed_event(box, "SelectionChanged");
}

const PropertyInfo& edited_text(const Node& box) { return is_password(box) ? P_PasswordBox_Password : P_TextBox_Text; }

// Puts the ends in order: anchor 7 and caret 3 give start 3, length 4.
std::pair<std::int32_t, std::int32_t> text_box_selection(Node& box) {
    TextBoxState& s = box_state(box);
    return {std::min(s.anchor, s.caret), std::abs(s.caret - s.anchor)};
}

void set_text_box_selection(Node& box, std::int32_t start, std::int32_t length, bool quiet) {
    auto size = text_size(box);
    start = std::clamp(start, 0, size);
    // Bounded by what follows start, so the sum below cannot overflow: in 10 units, start 8 and
    // length 5 select 2.
    length = std::clamp(length, 0, size - start);
    select(box, start, start + length, quiet);
    // Reset here since select leaves the column alone; the next Up or Down then starts from the
    // caret's own x.
    box_state(box).column.reset();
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
    // Only negative values throw; those past the end are clamped.
    if (start < 0 || length < 0) throw hresult_error(E_INVALIDARG);
    set_text_box_selection(self(*this), start, length, false);
}
void TextBox::SelectAll() const { Select(0, static_cast<std::int32_t>(Text().size())); }
bool TextBox::CanUndo() const { return !box_state(self(*this)).undo.empty(); }
bool TextBox::CanRedo() const { return !box_state(self(*this)).redo.empty(); }
void TextBox::Undo() const { undo(self(*this), false); }
void TextBox::Redo() const { undo(self(*this), true); }
void TextBox::ClearUndoRedoHistory() const {
    // With no step left to join, the next edit begins a new one even while a group is open.
    TextBoxState& s = box_state(self(*this));
    s.undo.clear();
    s.redo.clear();
}
// The text is removed only once the clipboard has taken it; a read-only box just copies.
void TextBox::CutSelectionToClipboard() const { copy(self(*this), true); }
void TextBox::CopySelectionToClipboard() const { copy(self(*this), false); }
void TextBox::PasteFromClipboard() const { paste(self(*this)); }

// The only selection a password box offers its code is the whole password.
void PasswordBox::SelectAll() const {
    // Counted in the password's own UTF-16 units, not the mask's.
    set_text_box_selection(self(*this), 0, static_cast<std::int32_t>(Password().size()), false);
}
void PasswordBox::PasteFromClipboard() const { paste(self(*this)); }

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
