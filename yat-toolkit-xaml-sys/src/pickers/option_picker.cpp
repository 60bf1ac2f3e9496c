// The option picker in its three forms: a drop-down list (ComboBox), a
// segmented row of toggle buttons and a column of radio buttons (each in a
// StackPanel).
//
// Options arrive as one text, one option a line; empty lines are dropped, so
// "Red\n\nGreen\n" is two options. Every form reports the option now chosen,
// whether the user or a setter chose it; filling a form reports nothing,
// since the check states are set before the handlers exist.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/guard.hpp"
#include "pickers/picker_records.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/value_controls.hpp"
#include "yat/platform/xaml/weak_ref.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using muxc::Primitives::ToggleButton;

// Kept per handle because a refill gets only the new option text: the handlers of the rebuilt
// buttons need the context and callback again, and the style picks the fill routine.
struct PickerState {
    int32_t style = 0;  // 0 drop-down list, 1 segmented row, anything else radio column
    uint64_t context = 0;
    YatXamlIndexFn callback = nullptr;
    // Remembered here because a StackPanel has no enabled state of its own; the buttons carry it
    // and are replaced on every refill.
    bool enabled = true;
};

// Keyed by element handle. There is no lock, so all picker calls must come from one thread.
std::map<void*, PickerState>& picker_states() {
    static std::map<void*, PickerState> states;
    return states;
}

// Null gives no options. Indexes count the kept lines: in "Red\n\nGreen\n", Green is option 1, not
// 2.
std::vector<::xaml::hstring> split_option_lines(const char* options) {
    std::vector<::xaml::hstring> lines;
    std::string_view rest = options != nullptr ? options : "";
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // The view has no terminator at the line's end, so the line is copied into a string before
        // its C pointer is passed on.
        if (!line.empty()) lines.push_back(hstring_from_utf8(std::string(line).c_str()));
        // The last line may lack a newline. Without this break, npos + 1 would wrap to 0, nothing
        // would be removed and the loop would never end.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

void report(YatXamlIndexFn callback, uint64_t context, int32_t index) {
    if (callback != nullptr) callback(context, index);
}

// The row's buttons, weakly: the handlers live on the buttons themselves.
struct SegmentRow {
    std::vector<::xaml::weak_ref<ToggleButton>> buttons;
    // Shared by all handlers of one row, since setting a check mark in code raises the same events
    // as a click.
    bool busy = false;  // a segment's handler is moving the check marks
};

// Builds the buttons in one pass and attaches handlers in a second, so the row is complete and the
// check marks are set before any handler can run. The handlers share ownership of the row; strong
// button references in it would form a cycle that keeps the buttons alive.
void fill_segmented(const muxc::StackPanel& panel, const std::vector<::xaml::hstring>& options, int32_t selected,
                    uint64_t context, YatXamlIndexFn callback) {
    panel.Children().Clear();
    auto row = std::make_shared<SegmentRow>();
    std::vector<ToggleButton> made;
    for (std::size_t i = 0; i < options.size(); ++i) {
        ToggleButton button;
        button.Content(::xaml::box_value(options[i]));
        button.Margin({0, 0, 0, 0});
        // A selected index outside the options, such as -1, leaves every segment unchecked.
        button.IsChecked(static_cast<int32_t>(i) == selected);
        row->buttons.push_back(::xaml::make_weak(button));
        panel.Children().Append(button);
        made.push_back(button);
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        auto index = static_cast<int32_t>(i);
        // With segment 0 chosen and 2 clicked, this runs for 2 and unchecks 0. The Unchecked
        // handler of 0 sees busy and returns; otherwise it would check 0 again. One report
        // follows, with index 2.
        made[i].Checked([row, index, context, callback](const ::xaml::IInspectable&, const mux::RoutedEventArgs&) {
            if (row->busy) return;
            row->busy = true;
            for (std::size_t other = 0; other < row->buttons.size(); ++other)
                if (static_cast<int32_t>(other) != index)
                    if (auto button = row->buttons[other].get()) button.IsChecked(false);
            // Cleared before the report, so that a callback which selects another segment finds
            // working handlers.
            row->busy = false;
            report(callback, context, index);
        });
        // The user cannot uncheck the chosen segment; only choosing another moves the choice.
        made[i].Unchecked([row](const ::xaml::IInspectable& sender, const mux::RoutedEventArgs&) {
            if (row->busy) return;
            row->busy = true;
            // Raises Checked on the same button, which busy silences, so a click on the chosen
            // segment reports nothing.
            sender.as<ToggleButton>().IsChecked(true);
            row->busy = false;
        });
    }
}

// Needs no busy flag: the group unchecks the former button by itself, and only Checked is handled,
// so a change gives one report.
void fill_inline(const muxc::StackPanel& panel, const std::vector<::xaml::hstring>& options, int32_t selected,
                 uint64_t context, YatXamlIndexFn callback) {
    panel.Children().Clear();
    // Pickers of one context share one group, wherever they stand.
    ::xaml::hstring group = hstring_from_utf8(std::to_string(context).c_str());
    for (std::size_t i = 0; i < options.size(); ++i) {
        muxc::RadioButton button;
        button.Content(::xaml::box_value(options[i]));
        button.GroupName(group);
        if (static_cast<int32_t>(i) == selected) button.IsChecked(true);
        auto index = static_cast<int32_t>(i);
        button.Checked([index, context, callback](const ::xaml::IInspectable&, const mux::RoutedEventArgs&) {
            report(callback, context, index);
        });
        panel.Children().Append(button);
    }
}

// Only appends; a caller refilling a list clears it first and sets the selection afterwards, as an
// index needs its item to exist.
void fill_combo(const muxc::ComboBox& combo, const std::vector<::xaml::hstring>& options) {
    for (const ::xaml::hstring& option : options) {
        muxc::ComboBoxItem item;
        item.Content(::xaml::box_value(option));
        combo.Items().Append(item);
    }
}

void set_children_enabled(const muxc::Panel& panel, bool enabled) {
    for (const mux::UIElement& child : panel.Children())
        if (auto control = child.try_as<muxc::Control>()) control.IsEnabled(enabled);
}

// Serves segments and radio buttons alike, as RadioButton derives from ToggleButton. IsChecked is
// nullable, so an indeterminate state counts as unchecked.
bool is_checked(const mux::UIElement& child) {
    auto button = child.try_as<ToggleButton>();
    if (!button) return false;
    auto checked = button.IsChecked();
    return checked && checked.Value();
}

}  // namespace

// Drops the record only, not the element. Afterwards a change of options on this handle does
// nothing.
void forget_picker(void* handle) { picker_states().erase(handle); }

std::optional<int32_t> picker_style(void* handle) {
    // Looks up with find, since operator[] would add a record of style 0 for an unknown handle.
    auto found = picker_states().find(handle);
    if (found == picker_states().end()) return std::nullopt;
    return found->second.style;
}

namespace body {

void* yat_picker_xaml_new(int32_t style, const char* options, int32_t selected, uint64_t context,
                          YatXamlIndexFn callback) {
    std::vector<::xaml::hstring> lines = split_option_lines(options);
    void* handle = nullptr;
    if (style == 0) {
        muxc::ComboBox combo;
        fill_combo(combo, lines);
        if (selected >= 0 && selected < static_cast<int32_t>(lines.size())) combo.SelectedIndex(selected);
        // Takes the list from the sender, because a captured combo would hold itself alive through
        // its own handler.
        combo.SelectionChanged([context, callback](const ::xaml::IInspectable& sender,
                                                   const mux::Controls::SelectionChangedEventArgs&) {
            report(callback, context, sender.as<muxc::ComboBox>().SelectedIndex());
        });
        handle = box_element(combo);
    } else {
        muxc::StackPanel panel;
        panel.Orientation(style == 1 ? muxc::Orientation::Horizontal : muxc::Orientation::Vertical);
        if (style == 1)
            fill_segmented(panel, lines, selected, context, callback);
        else
            fill_inline(panel, lines, selected, context, callback);
        handle = box_element(panel);
    }
    // Adding the record can throw, and the caller would then never receive the handle to release
    // it.
    try {
        picker_states()[handle] = PickerState{style, context, callback, true};
    } catch (...) {
        release_handle(handle);
        throw;
    }
    return handle;
}

void yat_picker_xaml_set_options(void* element, const char* options) {
    auto state = picker_states().find(element);
    if (state == picker_states().end()) return;
    std::vector<::xaml::hstring> lines = split_option_lines(options);
    auto count = static_cast<int32_t>(lines.size());
    mux::UIElement control = element_of(element);
    if (auto combo = control.try_as<muxc::ComboBox>()) {
        // Read before the items are cleared, which loses the selection.
        int32_t previous = combo.SelectedIndex();
        combo.Items().Clear();
        fill_combo(combo, lines);
        // Keeps the position, not the text: with index 4 chosen and three new options, 2 is
        // selected. No earlier choice gives 0, and an empty list stays unselected.
        if (count >= 1) combo.SelectedIndex(previous < 0 ? 0 : previous > count - 1 ? count - 1 : previous);
        return;
    }
    auto panel = control.try_as<muxc::StackPanel>();
    if (!panel) return;
    int32_t previous = 0;
    int32_t index = 0;
    for (const mux::UIElement& child : panel.Children()) {
        // Each option has one child, in order, so the child's position is the option's index.
        if (is_checked(child)) previous = index;
        ++index;
    }
    if (previous > count - 1) previous = count - 1;
    // Must follow the upper limit: with no options that one yields -1, which becomes 0 here, and
    // the fill loop then makes no button.
    if (previous < 0) previous = 0;
    const PickerState& picker = state->second;
    if (picker.style == 1)
        fill_segmented(panel, lines, previous, picker.context, picker.callback);
    else
        fill_inline(panel, lines, previous, picker.context, picker.callback);
    // New buttons start enabled, so only a disabled picker needs this step.
    if (!picker.enabled) set_children_enabled(panel, false);
}

// An index out of range is ignored. Otherwise the change goes through the control's own handlers,
// which report it; choosing the current option again changes nothing and reports nothing.
void yat_picker_xaml_set_selected(void* element, int32_t index) {
    mux::UIElement control = element_of(element);
    if (auto combo = control.try_as<muxc::ComboBox>()) {
        if (index < 0 || index >= static_cast<int32_t>(combo.Items().Size()) || combo.SelectedIndex() == index) return;
        combo.SelectedIndex(index);
        return;
    }
    auto panel = control.try_as<muxc::StackPanel>();
    if (!panel || index < 0 || index >= static_cast<int32_t>(panel.Children().Size())) return;
    if (auto button = panel.Children().GetAt(static_cast<std::uint32_t>(index)).try_as<ToggleButton>())
        button.IsChecked(true);
}

void yat_picker_xaml_set_enabled(void* element, int32_t enabled) {
    // Recorded for the next refill; the controls present now are switched below.
    if (auto state = picker_states().find(element); state != picker_states().end()) state->second.enabled = enabled != 0;
    mux::UIElement control = element_of(element);
    if (auto combo = control.try_as<muxc::ComboBox>())
        combo.IsEnabled(enabled != 0);
    else if (auto panel = control.try_as<muxc::StackPanel>())
        set_children_enabled(panel, enabled != 0);
}

}  // namespace body

}  // namespace yat::xaml
