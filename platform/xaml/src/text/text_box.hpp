// Editing in a TextBox or PasswordBox: the caret and the selection, the keys
// and pointer gestures that move and widen them, typing, the clipboard and
// undo, and the box's text laid out once for measure, painting and hit tests.
//
// A selection has an anchor, where it started, and a moving end, where the
// caret shows; positions are UTF-16 offsets at user-perceived character
// boundaries. A password box edits its password but shows and hits its mask.
// The one trap: a change of the text from outside (the property) forgets the
// box's undo history, as the toolkit's does; edits made here keep it.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "hosting/island.hpp"
#include "layout/layout.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace xaml::impl {

// The property a text box or password box edits.
const PropertyInfo& edited_text(const Node& box);
// Start and length, as SelectionStart and SelectionLength report them.
std::pair<std::int32_t, std::int32_t> text_box_selection(Node& box);
// `quiet`: no SelectionChanged, for a selection widened only to be replaced at once.
void set_text_box_selection(Node& box, std::int32_t start, std::int32_t length, bool quiet);
// The edited property changed (typed, or written from outside).
void text_box_text_changed(Node& box);
// What the box shows of the same text changed (a password box's mask): laid out again.
void text_box_shown_changed(Node& box);
// Focus came by the keyboard: the caret goes to the end.
void text_box_focused_by_keyboard(Node& box);
// The text the box's undo and redo history keeps, in bytes: bounded however
// large the edits.
std::size_t text_box_history_bytes(Node& box);
// The glyphs the box's laid-out text has room for: near what it shows, after
// a long text is deleted too.
std::size_t text_box_glyph_room(Node& box);

// Input routed to the box. A key answers whether the box took it (its own
// shortcuts then win over keyboard accelerators); a character is typed text.
bool text_box_key(Node& box, WORD key);
void text_box_character(Node& box, char16_t character);
// A left press (after the box took focus), a move with the button held, a release.
void text_box_pointer(Node& box, UINT message, bool left_down, double x, double y);
// Whether the box's scroll bar thumb is held by a press.
bool text_box_thumb_held(const Node& box);
// A wheel notch over the box: a box whose lines are taller than it scrolls
// them (kWheelStep a notch of 120); false at their end, for the page around it.
bool text_box_wheel(Node& box, int delta);
// At each frame: a selection whose button is held with the pointer beyond the
// box's edge goes on by a character (a line) that way, scrolling the text.
void text_box_frame(Node& box);

// The parts of the box that look otherwise since the last frame, in its own
// coordinates; nothing when all of it may. Starts the next frame's record.
std::optional<std::vector<yat::platform::gfx::Rect>> text_box_damage(Node& box);
// Where the caret's bar stands, in the box's own coordinates: all a blink changes.
yat::platform::gfx::Rect text_box_caret_box(const Node& box);

// The box's text as it measures: its desired content size.
TextSize text_box_measure(Node& box, double available_width);
// Paints the text, the selection and (when `caret`) the caret inside `content`,
// the box's own coordinates less its border and padding.
void paint_text_box(yat::platform::gfx::Painter& painter, const Node& box, yat::platform::gfx::Rect content,
                    bool focused, bool caret);

}  // namespace xaml::impl
