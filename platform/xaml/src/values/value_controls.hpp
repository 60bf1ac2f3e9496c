// What the value controls add to layout, hit testing, input and painting, and
// what their files share.
#pragma once

#include <optional>

#include "hosting/island.hpp"
#include "yat/platform/gfx/surface.hpp"
#include "yat/platform/xaml/pickers.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace xaml::impl {

// Layout: the size a value control needs (nothing for other classes), and its
// children's places (false for other classes).
std::optional<std::pair<double, double>> measure_value_control(Node& node, double w, double h);
bool arrange_value_control(Node& node, double w, double h);
// Whether the control takes pointer input over its whole box.
bool value_control_hits(const Node& node);
// Whether an element that hits takes a press at its own point (x, y): a toggle
// switch only over its track, its text being a child that hits on its own; the
// blank rest of a stretched switch is not there for the pointer.
bool value_control_hits_at(const Node& node, double x, double y);
// A press (on `target`), a move while pressed (on the
// press's target) or a release (on what is under the pointer).
void value_control_pointer(IslandData& island, const NodePtr& target, UINT message, double x, double y);
// A key the focused element's KeyDown left unhandled; true when it was used.
bool value_control_key(Node& target, WORD key);
// Paints the control's own look; false for other classes.
bool paint_value_control(yat::platform::gfx::Painter& painter, const Node& node, yat::platform::gfx::Rect box);
// A scroll bar's thumb in the bar's `box`, as a ScrollBar paints it (and a text
// box of many lines its own bar).
struct ThumbSpan;
void paint_scroll_thumb(yat::platform::gfx::Painter& painter, yat::platform::gfx::Rect box, bool vertical,
                        const ThumbSpan& thumb);

// Shared by the value controls' files.
NodePtr nearest_of(NodePtr node, const ClassInfo& cls);
void raise_routed_event(Node& node, const char* event);
// The text a value or an item shows.
hstring item_text(const IInspectable& item);

// ComboBox (combo_box.cpp).
void combo_changed(Node& combo, const PropertyInfo& property, const Value& new_value);
void combo_pointer(IslandData& island, const NodePtr& target, UINT message);
bool combo_key(Node& target, WORD key);
// Whether an item is the one an open drop-down shows as picked (Enter takes it).
bool combo_item_highlighted(const Node& item);
std::pair<double, double> measure_combo(Node& combo, double w, double h);
void arrange_combo(Node& combo, double w, double h);

// How a picker marks one of its buttons (a chosen day, today, a picked hour),
// painted in the look of the button's theme (value_look.cpp).
struct PickMark {
    bool filled = false;  // the accent behind the text, the text in the colour that reads on it
    bool ringed = false;  // an accent ring inside the button's edge
};
void set_pick_mark(Node& button, PickMark mark);
// The button's mark; nothing for a button no picker marked.
const PickMark* pick_mark(const Node& button);

// The pickers (pickers.cpp, calendar.cpp).
bool picker_watches(const PropertyInfo& property);
void picker_changed(Node& picker, const PropertyInfo& property, const Value& new_value);
void calendar_mode_changed(Node& view);
// Focuses the calendar's day the keys move from (the shown date's, else today's).
void focus_calendar(Node& view, Microsoft::UI::Xaml::FocusState state);

// The width of the drop-down glyph's column at a combo box's right.
inline constexpr double kComboGlyphWidth = 38;
// A slider's thumb is this wide; its centre travels the width less this.
inline constexpr double kSliderThumb = 20;
// A toggle switch's track, and the gap before its content.
inline constexpr double kSwitchWidth = 40, kSwitchHeight = 20, kSwitchGap = 12;

}  // namespace xaml::impl
