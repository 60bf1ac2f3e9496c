// The toolbars of windows: per window record, the CommandBar named
// "yat_toolbar" with its content panel, the entries in the backend's order,
// the segmented groups and the search field; and the elements by item id that
// the setters look up.
//
// An entry's collection is -1 (no element: the sidebar toggle's reserved
// place), 0 the content panel, 1 the primary commands, 2 the secondary ones;
// its overflow group 1 "automatic", 2 "primary", 3 the search field, 0 none.
// UI thread only. The trap: the shim's own check changes raise
// `toolbar_events_suppressed` around them, or its handlers would report them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace yat::xaml {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

struct ToolbarEntry {
    std::string id;
    ::xaml::Microsoft::UI::Xaml::UIElement element{nullptr};
    std::int32_t collection = -1;
    std::int32_t overflow_group = 0;
};

// A segmented group shown as a drop-down button, one toggle item per segment.
struct SegmentMenu {
    muxc::AppBarButton button{nullptr};
    std::vector<muxc::ToggleMenuFlyoutItem> items;
    std::vector<std::string> labels;
    std::vector<std::pair<std::string, std::string>> icons;  // glyph, image file
};

// An inline segmented group: its buttons (AppBarToggleButton or ToggleButton), in order.
struct SegmentGroup {
    std::vector<::xaml::Microsoft::UI::Xaml::Controls::Primitives::ToggleButton> buttons;
};

struct ToolbarState {
    muxc::CommandBar command_bar{nullptr};
    muxc::StackPanel content_panel{nullptr};
    std::vector<ToolbarEntry> entries;
    std::map<std::string, std::shared_ptr<SegmentGroup>> groups;
    std::map<std::string, std::shared_ptr<SegmentMenu>> segment_menus;
    muxc::AppBarElementContainer search_container{nullptr};
};

std::map<void*, ToolbarState>& toolbar_states();
std::map<void*, std::map<std::string, ::xaml::Microsoft::UI::Xaml::FrameworkElement>>& toolbar_elements();
// A destroyed window's toolbar state and elements go.
void forget_toolbar(void* window);
// The element of an item id in a window's toolbar; null when there is none.
::xaml::Microsoft::UI::Xaml::FrameworkElement find_toolbar_element(void* window, const char* id);

// Set while the shim changes check states itself.
bool& toolbar_events_suppressed();
// Runs `change` with the suppression flag raised, lowering it also on failure.
template <class F>
void without_toolbar_events(F&& change) {
    struct Lower {
        ~Lower() { toolbar_events_suppressed() = false; }
    } lower;
    toolbar_events_suppressed() = true;
    change();
}

// The process-wide toolbar handler, when one is registered.
void report_toolbar(std::uint64_t tag, std::int32_t kind, std::int32_t value, const char* text);

// Shows segment `index` as the menu's choice: check marks, button label, icon
// and accessible name. An index past the last segment changes nothing.
void select_segment(SegmentMenu& menu, std::size_t index);

// Builds the items of one toolbar line with its child lines and places them at `index`.
void insert_toolbar_item(void* window, ToolbarState& state, std::uint64_t index, std::string_view text);
// Inserts an element (none for a reserved place) and records its entry at `index`.
void place_toolbar_element(void* window, ToolbarState& state, std::uint64_t index,
                           const ::xaml::Microsoft::UI::Xaml::UIElement& element, std::int32_t collection,
                           const std::string& id, std::int32_t overflow_group);

// The search field of an "F" line: built, wired to the toolbar handler and placed.
struct ToolbarLine;
void insert_search_field(void* window, ToolbarState& state, std::uint64_t index, const ToolbarLine& line);
void set_search_suggestions(const muxc::AutoSuggestBox& field, std::string_view suggestions);

// The fields of one toolbar line, missing ones empty.
struct ToolbarLine {
    std::string kind, id;
    std::uint64_t tag = 0;
    bool enabled = true;
    std::int64_t state = 0;
    std::string glyph, image, label, tooltip, text, placeholder, suggestions, markup, placement, display;
};

// Dynamic overflow orders: the rightmost "automatic" commands leave first,
// then the "primary" ones, the search field last; a separator leaves with the
// command on its left.
void assign_overflow_order(ToolbarState& state);

}  // namespace yat::xaml
