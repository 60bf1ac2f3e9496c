// The handler bodies that turn what the user did with a native control into values
// of the reactive model: one factory per concern, attached by the pieces with
// `attach_event_handler`.
//
// Each body picks its event kinds and ignores every other kind; indices that are
// negative or out of range and row keys that map to no item are ignored, silently.
// Bodies run under their handler's owner scope, one delivery at a time inside the
// dispatcher's batch, so their writes drain together after the delivery. What a
// body keeps between reports (a pending text, a scroll number, viewport arming)
// lives in its captures and goes with its handler.
//
// Targets are the piece's: a sink (a signal's or a binding cell's write, or the
// piece's change callback), a callback, or a tree call on the piece's own node.
// An empty `std::function` is a callback the piece was not given.
//
// A control shows the user's value before its handler writes it. When the binding
// refuses the value (a kept sink answers false), the handlers of the input controls
// drop what they keep to send again and call the piece's re-apply target, which
// shows the bound value again through the piece's own apply step; the control
// never keeps showing a value that was not kept. When the binding keeps it, the
// handler records what the control shows in a slot shared with the piece's value
// binding (`write_shown`), and that binding sends nothing for it (`shows_already`).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/geometry.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/trigger.hpp"
#include "yat/reactive/value_binding.hpp"
#include "yat/spec/date.hpp"

namespace yat::core {

using Action = std::function<void()>;
template <class T>
using ValueSink = std::function<void(T)>;
// A sink that answers whether the value was kept.
template <class T>
using KeptSink = std::function<bool(T)>;

// Sinks that write a signal (always kept), or a cell's binding (kept as the
// binding answers), on every call.
template <class T>
KeptSink<T> sink_to(reactive::Signal<T> signal) {
    return [signal](T value) {
        signal.set(std::move(value));
        return true;
    };
}
template <class T>
KeptSink<T> sink_to(reactive::BindingCell<T> cell) {
    return [cell](T value) { return reactive::binding_write(cell, std::move(value)); };
}

// A value shared between a control's handler and its piece's effects. Borrowed
// only for a copy or an exchange, never across a write, a tree call or a callback.
template <class T>
using ValueSlot = std::shared_ptr<Guarded<std::optional<T>>>;
template <class T>
ValueSlot<T> make_value_slot() {
    return std::make_shared<Guarded<std::optional<T>>>();
}

// Writes the user's `value` with `shown` (what the control shows) recorded first,
// so a binding that applies at once during the write finds it; a refused write
// forgets it again. A null slot records nothing.
template <class T, class V>
bool write_shown(const KeptSink<V>& write, V value, const ValueSlot<T>& slot, T shown) {
    if (slot) *slot->write() = std::move(shown);
    if (write(std::move(value))) return true;
    if (slot) *slot->write() = std::nullopt;
    return false;
}
// For a value binding's apply step: whether the control shows `next` already
// because the user put it there. The slot is emptied either way, so a later write
// from code is sent even when it brings the same value back.
template <class T>
bool shows_already(const ValueSlot<T>& slot, const T& next) {
    if (!slot) return false;
    const std::optional<T> shown = std::exchange(*slot->write(), std::nullopt);
    return shown && *shown == next;
}

// ---- Text entry -------------------------------------------------------------------

using TextSlot = ValueSlot<std::string>;
inline TextSlot make_text_slot() { return make_value_slot<std::string>(); }
// The slot's text, leaving it empty.
inline std::optional<std::string> take_text(const TextSlot& slot) { return std::exchange(*slot->write(), std::nullopt); }

struct TextFieldTargets {
    KeptSink<std::string> write{};  // the bound text signal, or the field's change callback
    Action reapply{};               // shows the bound text again after a refused write
    Action on_submit{};
    std::optional<std::uint32_t> max_length{};  // in characters
    // Puts a shortened text back into the native field (a props update).
    std::function<void(NodeId field, const std::string& text)> push_text{};
    // The last text the field reported, for the piece's own text binding.
    TextSlot last_reported{};
    // The text typed since the last commit; the piece's text binding empties it
    // when the value changes from elsewhere.
    TextSlot pending{};
};
// Every typed text is written; the text typed since the last submit or blur is
// written once more on submit (then the submit callback runs) and on losing focus.
// A refused write drops that text, so nothing is sent again, and re-applies.
HandlerBody text_field_handler(TextFieldTargets targets);

// The last text a control reported, shared with its piece's effect, which reads
// it by exchanging buffers: the buffers of a long note go round between the slot
// and the effect, and a report copies into pages they have.
struct ReportedText {
    std::string text;
    bool unread = false;  // reported since the piece last read it
};
using ReportedTextSlot = std::shared_ptr<Guarded<ReportedText>>;
inline ReportedTextSlot make_reported_text_slot() { return std::make_shared<Guarded<ReportedText>>(); }
// The unread text swapped into `into` (the slot keeps `into`'s old buffer, read);
// false, `into` as it was, when nothing was reported since.
inline bool take_reported(const ReportedTextSlot& slot, std::string& into) {
    auto reported = slot->write();
    if (!std::exchange(reported->unread, false)) return false;
    into.swap(reported->text);
    return true;
}

struct TextAreaTargets {
    ReportedTextSlot text{};  // the last text the area reported
    KeptSink<std::string> on_change{};
    Action reapply{};  // after a refused change
    Action on_submit{};
    std::optional<std::uint32_t> max_bytes{};  // in bytes of UTF-8
    // The text the area held before the change it reports now: the bound text.
    std::function<std::string()> held{};
    // Puts a shortened text back into the native area (a props update).
    std::function<void(NodeId area, const std::string& text)> push_text{};
    Action on_cut{};  // a change was cut to fit `max_bytes`
};
// Records each typed text on the node (`set_value_and_text`), in the slot, and
// hands it to the change callback. A text past `max_bytes` is first made to fit
// as a box with a length limit takes a paste: what the change inserted is cut at
// a character boundary and what it left of the held text on either side stays;
// the cut text is pushed back to the area, and once the change callback has
// taken it, `on_cut` runs, so that the cut can be told.
HandlerBody text_area_handler(TextAreaTargets targets);

// ---- Choices -----------------------------------------------------------------------

// Writes only a state that differs from the bound one; re-applies when refused.
// A kept state is recorded in `shown`.
HandlerBody toggle_handler(std::function<bool()> current, KeptSink<bool> write, Action reapply = {},
                           ValueSlot<bool> shown = {});
HandlerBody toggle_handler(reactive::BindingCell<bool> state, Action reapply = {}, ValueSlot<bool> shown = {});
// A toggle bound to a text: off writes the empty text, on the current value of `on_text`.
HandlerBody toggle_text_handler(reactive::BindingCell<std::string> state, std::function<std::string()> on_text,
                                Action reapply = {});

// Writes the option at each reported index, also the current one again;
// re-applies when refused. The index of a kept option is recorded in `shown`.
template <class T>
HandlerBody picker_handler(std::function<std::optional<T>(std::uint64_t index)> option_at, KeptSink<T> write,
                           Action reapply = {}, ValueSlot<std::uint64_t> shown = {}) {
    return [option_at = std::move(option_at), write = std::move(write), reapply = std::move(reapply),
            shown = std::move(shown)](NodeId, NativeEvent event) {
        const auto* selected = std::get_if<ev::Selected>(&event);
        if (!selected || selected->index < 0) return;
        const auto index = static_cast<std::uint64_t>(selected->index);
        if (auto value = option_at(index))
            if (!write_shown(write, std::move(*value), shown, index) && reapply) reapply();
    };
}

// The calendar date a date serial names: whole 24-hour periods since 1970-01-01
// (truncated; NaN counts as 0). None outside the years a `Date` holds.
std::optional<spec::Date> date_from_serial(double serial) noexcept;

struct DatePickerTargets {
    std::optional<spec::Date> minimum{};
    std::optional<spec::Date> maximum{};
    KeptSink<spec::Date> on_change{};
    Action reapply{};  // after a refused date
};
// The reported date (its text when present, else its serial), kept within the
// bounds, on every report; a text that names no date is ignored.
HandlerBody date_picker_handler(DatePickerTargets targets);

struct SliderRange {
    double minimum = 0.0;
    double maximum = 1.0;
    double step = 0.0;  // snapping only for a finite step above 0
};
// The value snapped to minimum + n * step (n the nearest whole number, halves away
// from zero), then kept within [minimum, maximum]. None for a value that is not
// finite: such a report is not a position the user chose.
std::optional<double> slider_value(double reported, const SliderRange& range) noexcept;
// Moves and commits both write the snapped value; re-applies when refused. The
// reported value, which the slider shows, is recorded in `shown` when the write is
// kept, so a snapped value that differs from it is still sent. A range with its
// maximum below its minimum, or a NaN bound, panics on each move or commit before
// the report is read (the dispatcher contains it); nothing is written.
HandlerBody slider_handler(SliderRange range, KeptSink<double> write, Action reapply = {},
                           ValueSlot<double> shown = {});

// ---- Scrolling, drawing, taps --------------------------------------------------------

struct ScrollTargets {
    std::optional<reactive::BindingCell<Point>> offset{};  // written when it changed
    std::function<void(std::uint8_t phase)> on_phase{};
    // The scroll makes its own phases (the native view reports none): each offset
    // report is phase 1, and phase 0 follows once no report came for 150 ms.
    bool makes_phases = false;
    std::shared_ptr<double> number{};                    // the scroll's number cell
    std::optional<reactive::BindingCell<double>> bound_number{};  // written when it differs
};
HandlerBody scroll_handler(ScrollTargets targets);
inline constexpr std::uint32_t scroll_rest_delay_ms = 150;

// A canvas redraws when its size changed.
HandlerBody canvas_resize_handler(reactive::Trigger redraw);

HandlerBody tap_handler(Action action);

}  // namespace yat::core

namespace yat::core {

// ---- Navigation ------------------------------------------------------------------------

struct SplitViewTargets {
    std::function<void(std::string route)> navigate{};
    // The registered back handlers; the innermost is called with the report's flag.
    std::function<std::size_t()> back_handler_count{};
    std::function<void(bool)> back{};
    Action back_at_root{};  // runs instead, for a clear flag with fewer than two handlers
    std::function<void(bool)> pane_visible{};  // applies the flag, then lays out again
    ValueSink<std::string> on_search_changed{};
    ValueSink<std::string> on_search_submitted{};
    ValueSink<std::uint64_t> on_suggestion_chosen{};  // `SearchValue`: a picked suggestion's index
    ValueSink<std::uint64_t> on_scope_selected{};     // `Selected` (none: ignored): the search scope's index
};
HandlerBody split_view_handler(SplitViewTargets targets);

struct NavStackTargets {
    std::function<void(std::string route)> navigate{};
    // The innermost registered back handler, called with the report's flag; none
    // registered: a back report does nothing.
    std::function<std::size_t()> back_handler_count{};
    std::function<void(bool)> back{};
};
HandlerBody nav_stack_handler(NavStackTargets targets);

struct NavMenuTargets {
    std::function<std::size_t()> row_count{};
    // Reports the row's route and writes its key into the menu's selection.
    std::function<void(std::uint64_t row)> select_row{};
    // Maps both indices to row ids and calls the reorder callback.
    std::function<void(std::uint64_t from, std::uint64_t to)> reorder{};
    // Works out the drop from a snapshot of the rows; calls back when it has a target.
    std::function<void(const ev::Regroup&)> drop{};
    std::function<bool()> is_open{};
    Action on_open{};
    std::function<void(NodeId menu)> push_open_flag{};  // a props update of the menu's node
};
HandlerBody nav_menu_handler(NavMenuTargets targets);

// Every event of the node, unfiltered.
HandlerBody raw_event_handler(std::function<void(const NativeEvent&)> callback);

}  // namespace yat::core
