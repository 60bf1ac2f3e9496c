// Toolbar state by id: the bar brought into or out of its window with its
// overflow order, focus, enabled and checked states, segment selection,
// labels and placeholders; and the sidebar toggle.
#include <algorithm>

#include "host/guard.hpp"
#include "host/main_window.hpp"
#include "menus/menu_bar.hpp"
#include "nav/nav_lists.hpp"
#include "toolbar/toolbar_state.hpp"
#include "window/window_records.hpp"
#include "yat/platform/xaml/automation.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;

namespace {

// Tries one command type. The result says whether the element is of that type, so a caller can go
// on to the next type when it is not.
template <class Command>
bool set_overflow_order(const mux::UIElement& element, std::int32_t order) {
    auto command = element.try_as<Command>();
    if (command) command.DynamicOverflowOrder(order);
    return static_cast<bool>(command);
}

// Reads the order back through the same four types that give_overflow_order writes; an element of
// another type answers 0.
std::int32_t overflow_order_of(const mux::UIElement& element) {
    if (auto c = element.try_as<muxc::AppBarButton>()) return c.DynamicOverflowOrder();
    if (auto c = element.try_as<muxc::AppBarToggleButton>()) return c.DynamicOverflowOrder();
    if (auto c = element.try_as<muxc::AppBarElementContainer>()) return c.DynamicOverflowOrder();
    if (auto c = element.try_as<muxc::AppBarSeparator>()) return c.DynamicOverflowOrder();
    return 0;
}

// The chain of || stops at the first type that matches. An element of none of the four types is
// left as it is.
void give_overflow_order(const mux::UIElement& element, std::int32_t order) {
    set_overflow_order<muxc::AppBarButton>(element, order) || set_overflow_order<muxc::AppBarToggleButton>(element, order) ||
        set_overflow_order<muxc::AppBarElementContainer>(element, order) ||
        set_overflow_order<muxc::AppBarSeparator>(element, order);
}

}  // namespace

// For commands A, separator, B (all but the separator in group 1), C (group 2) and the search
// field (group 3), the numbering pass gives B 1, A 2, C 3 and the search field 4. The separator,
// in group 0, gets nothing there and then copies 2 from A.
void assign_overflow_order(ToolbarState& state) {
    // These point into state.entries, so entries must not be added or removed while this function
    // runs.
    std::vector<const ToolbarEntry*> primary;
    for (const ToolbarEntry& entry : state.entries)
        if (entry.collection == 1 && entry.element) primary.push_back(&entry);
    std::int32_t number = 1;
    for (std::int32_t group = 1; group <= 3; ++group) {
        for (auto entry = primary.rbegin(); entry != primary.rend(); ++entry)
            if ((*entry)->overflow_group == group) give_overflow_order((*entry)->element, number++);
    }
    // Has to follow the numbering, as it copies finished numbers. Going left to right lets the
    // second of two adjacent separators copy what the first has just received. A separator in
    // first place has no left neighbour and is skipped.
    for (std::size_t i = 1; i < primary.size(); ++i) {
        if (primary[i]->element.try_as<muxc::AppBarSeparator>())
            give_overflow_order(primary[i]->element, overflow_order_of(primary[i - 1]->element));
    }
}

namespace body {

void yat_xaml_toolbar_update_visibility(void* window, int32_t secondary) {
    auto* record = static_cast<ShimWindow*>(window);
    if (record == nullptr || !record->root) return;
    const muxc::Canvas& host = record->root;
    muxc::CommandBar result{nullptr};
    // A window with no toolbar state leaves the result null, and the record then loses its toolbar
    // below.
    if (auto found = toolbar_states().find(window); found != toolbar_states().end()) {
        ToolbarState& state = found->second;
        // An entry may be a reserved place without an element. A toolbar holding nothing else is
        // taken out of the window, but its state stays because its entries are not empty.
        const bool shown = std::ranges::any_of(state.entries, [](const ToolbarEntry& e) { return bool(e.element); });
        std::uint32_t at = 0;
        const bool present = host.Children().IndexOf(state.command_bar, at);
        if (shown) {
            if (!present) {
                state.command_bar.TabIndex(0);
                host.Children().Append(state.command_bar);
            }
            // Numbered again on each update with something to show, since entries may have come,
            // gone or moved since the last one.
            assign_overflow_order(state);
            result = state.command_bar;
        } else {
            if (present) host.Children().RemoveAt(at);
            // The bar has to leave the canvas before this point: the erase ends the life of
            // `state`, and nothing after it may use that reference. The id lookup goes with it, so
            // no element outlives its toolbar there.
            if (state.entries.empty()) {
                toolbar_states().erase(found);
                toolbar_elements().erase(window);
            }
        }
    }
    // Set before the relayout, which is handed this same record.
    record->toolbar = result;
    relayout_window(record, secondary != 0);
}

void yat_xaml_toolbar_focus_item(void* window, const char* id) {
    const auto element = find_toolbar_element(window, id);
    // A search field takes the keys in its text box.
    if (auto search = element.try_as<muxc::AutoSuggestBox>()) {
        // The text box part can be null. Then nothing takes the focus, as the return below keeps
        // the field itself from being tried as a plain control.
        if (auto box = search.TextBoxPart()) box.Focus(mux::FocusState::Programmatic);
        return;
    }
    if (auto control = element.try_as<muxc::Control>()) control.Focus(mux::FocusState::Programmatic);
}

void yat_xaml_toolbar_set_enabled(void* window, const char* id, int32_t enabled) {
    if (auto control = find_toolbar_element(window, id).try_as<muxc::Control>()) control.IsEnabled(enabled != 0);
}

void yat_xaml_toolbar_set_checked(void* window, const char* id, int32_t checked) {
    auto button = find_toolbar_element(window, id).try_as<muxc::AppBarToggleButton>();
    if (!button) return;
    const auto current = button.IsChecked();
    // A toggle already in the wanted state is left alone. An indeterminate one has no value, so it
    // counts as different and is set.
    if (current && current.Value() == (checked != 0)) return;
    without_toolbar_events([&] { button.IsChecked(checked != 0); });
}

void yat_xaml_toolbar_set_state(void* window, const char* id, int32_t index) {
    auto found = toolbar_states().find(window);
    if (found == toolbar_states().end()) return;
    ToolbarState& state = found->second;
    const std::string key = id != nullptr ? id : "";
    // Drop-down groups are looked up before inline ones. A negative index is dropped here, before
    // the cast would turn it into a huge one; the upper bound is left to select_segment.
    if (auto menu = state.segment_menus.find(key); menu != state.segment_menus.end()) {
        if (index >= 0) select_segment(*menu->second, static_cast<std::size_t>(index));
        return;
    }
    if (auto group = state.groups.find(key); group != state.groups.end()) {
        const auto& buttons = group->second->buttons;
        if (index < 0 || static_cast<std::size_t>(index) >= buttons.size()) return;
        without_toolbar_events([&] {
            // Every button is written because toggle buttons do not clear each other. With three
            // buttons, index 2 gives off, off, on, while -1 and 3 have already returned above.
            for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i].IsChecked(i == static_cast<std::size_t>(index));
        });
    }
}

int32_t yat_xaml_toggle_sidebar() {
    const std::vector<muxc::NavigationView> views = live_sidebar_nav_views();
    if (views.empty()) return 0;
    const muxc::NavigationView& view = views.front();
    // The sidebar shows in Auto as in Left; shown again, it follows the window's width.
    const auto mode = view.PaneDisplayMode();
    // Hiding leaves the view in LeftMinimal, so the next call takes the other branch. Every mode
    // besides Left and Auto counts as hidden and goes to Auto.
    if (mode == muxc::NavigationViewPaneDisplayMode::Left || mode == muxc::NavigationViewPaneDisplayMode::Auto) {
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::LeftMinimal);
        view.IsPaneOpen(false);
    } else {
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Auto);
        view.OpenPaneLength(240);
    }
    return 1;
}

// A relabelled item (a locale switch) changes in place, as its label, tooltip
// and placeholder fields would have built it.
void yat_xaml_toolbar_set_label(void* window, const char* id, const char* label, const char* tooltip) {
    mux::FrameworkElement element = find_toolbar_element(window, id);
    if (!element) return;
    const ::xaml::hstring text = hstring_from_utf8(label);
    // A null tooltip repeats the label, while an empty string is kept as an empty tooltip.
    const ::xaml::hstring tip = tooltip != nullptr ? hstring_from_utf8(tooltip) : text;
    if (auto button = element.try_as<muxc::AppBarButton>()) {
        button.Label(text);
        muxc::ToolTipService::SetToolTip(button, ::xaml::box_value(tip));
    } else if (auto toggle = element.try_as<muxc::AppBarToggleButton>()) {
        toggle.Label(text);
        muxc::ToolTipService::SetToolTip(toggle, ::xaml::box_value(tip));
    } else if (auto block = element.try_as<muxc::TextBlock>()) {
        block.Text(text);
    } else if (auto field = element.try_as<muxc::AutoSuggestBox>()) {
        // The accessible name is the label, else the placeholder, else "Search". An empty label on
        // a field with the placeholder "Find files" gives "Find files".
        const ::xaml::hstring name = !text.empty() ? text : !field.PlaceholderText().empty() ? field.PlaceholderText()
                                                                                              : ::xaml::hstring(u"Search");
        mux::Automation::AutomationProperties::SetName(field, name);
    }
}

// The accessible name is not touched here. When it is to come from the placeholder, set the
// placeholder first and then call yat_xaml_toolbar_set_label with an empty label.
void yat_xaml_toolbar_set_placeholder(void* window, const char* id, const char* text) {
    if (auto field = find_toolbar_element(window, id).try_as<muxc::AutoSuggestBox>())
        field.PlaceholderText(hstring_from_utf8(text));
}

}  // namespace body

}  // namespace yat::xaml
