// Toolbar items: what each kind of toolbar line builds, where it goes, and
// what buttons, toggle buttons and segmented groups report.
#include <string>

#include "host/guard.hpp"
#include "icons/item_icon.hpp"
#include "menus/command_handler.hpp"
#include "menus/menu_items.hpp"
#include "toolbar/toolbar_state.hpp"
#include "window/window_records.hpp"
#include "yat/platform/xaml/automation.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace prim = ::xaml::Microsoft::UI::Xaml::Controls::Primitives;

namespace {

// One receiver for the toolbars of all windows. Kinds sent: 0 toggle (value 1 or 0), 1 search text
// changed, 2 segment chosen (value is its index), 3 search submitted. The text may point into a
// local string, so it must be copied to outlive the call.
void (*toolbar_handler)(uint64_t tag, int32_t kind, int32_t value, const char* text) = nullptr;

const char sidebar_toggle_id[] = "yat::sidebar_toggle";

// Fields are taken by position. A line may stop early: missing fields read as empty, so shorter
// lines remain valid.
ToolbarLine read_toolbar_line(const std::vector<std::string_view>& fields) {
    auto at = [&](std::size_t i) { return i < fields.size() ? std::string(fields[i]) : std::string(); };
    ToolbarLine line;
    line.kind = at(0);
    line.id = at(1);
    line.tag = field_unsigned(at(2));
    // Only an exact "0" disables; an empty or missing field leaves the item enabled.
    line.enabled = at(3) != "0";
    line.state = field_integer(at(4));
    line.glyph = at(5);
    line.image = at(6);
    line.label = at(7);
    line.tooltip = at(8);
    line.text = at(9);
    line.placeholder = at(10);
    line.suggestions = at(11);
    line.markup = at(12);
    line.placement = at(13);
    line.display = at(14);
    // A title-only item loses its icon sources here, so has_icon and line_icon need no case for
    // it.
    if (line.display == "title") line.glyph.clear(), line.image.clear(), line.markup.clear();
    return line;
}

// Where an element goes: collection 0 is the content panel, 1 the primary commands, 2 the
// secondary commands. The overflow group is only stored with the entry in this code; it does not
// affect the position.
struct Placement {
    std::int32_t collection = 1;
    std::int32_t overflow_group = 0;
};

// An empty or unknown placement falls through to the primary commands with group 0, while
// "primary" and "automatic" use the same collection with groups 2 and 1.
Placement placement_of(const std::string& placement) {
    if (placement == "content") return {0, 0};
    if (placement == "secondary") return {2, 0};
    if (placement == "primary") return {1, 2};
    if (placement == "automatic") return {1, 1};
    return {1, 0};
}

bool has_icon(const ToolbarLine& line) { return !line.glyph.empty() || !line.image.empty() || !line.markup.empty(); }

muxc::IconElement line_icon(const ToolbarLine& line) {
    return make_item_icon(line.glyph.c_str(), line.image.c_str(), line.markup.c_str());
}

// A template because AppBarButton and AppBarToggleButton share these properties but are set
// through their own types.
template <class Button>
void dress_command(const Button& button, const ToolbarLine& line) {
    button.Label(::xaml::to_hstring(line.label));
    if (auto icon = line_icon(line)) button.Icon(icon);
    button.IsEnabled(line.enabled);
    // The label is hidden only where an icon can stand in for it; a button without one would
    // otherwise show nothing. The label text itself stays set.
    if (has_icon(line) && (line.placement == "content" || line.display == "icon"))
        button.LabelPosition(muxc::CommandBarLabelPosition::Collapsed);
    muxc::ToolTipService::SetToolTip(button, ::xaml::box_value(::xaml::to_hstring(line.tooltip)));
}

// The lines after a "G" or "M" line up to its "X" line (consumed), or to the end.
std::vector<std::string_view> child_lines(const std::vector<std::string_view>& lines, std::size_t& i) {
    std::vector<std::string_view> children;
    // Works on the caller's index. It ends on the "X" line, so the caller's own ++i moves on to
    // the item after it; without an "X" it ends at lines.size() and the caller's loop stops too.
    for (++i; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        if (split_fields(lines[i])[0] == "X") break;
        children.push_back(lines[i]);
    }
    return children;
}

// The members run in the opposite order to the "g" line, which carries glyph, image, label.
struct Segment {
    std::string label, image, glyph;
};

muxc::IconElement segment_icon(const Segment& segment) {
    return make_item_icon(segment.glyph.c_str(), segment.image.c_str(), "");
}

// Shows the group as one button whose flyout lists the segments, with the chosen one giving the
// button its label and icon. The SegmentMenu is owned by state.segment_menus, which is what lets
// the click handlers find it later.
void insert_segment_menu(void* window, ToolbarState& state, std::uint64_t index, const ToolbarLine& line,
                         const std::vector<Segment>& segments, Placement placement) {
    auto menu = std::make_shared<SegmentMenu>();
    menu->button = muxc::AppBarButton();
    menu->button.IsEnabled(line.enabled);
    muxc::MenuFlyout flyout;
    // The menu holds the items and the items hold their handlers, so a strong capture would form a
    // cycle that never frees. Once the map entry is erased, lock() fails and a late click does
    // nothing.
    const std::weak_ptr<SegmentMenu> weak = menu;
    const std::uint64_t tag = line.tag;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        muxc::ToggleMenuFlyoutItem item;
        item.Text(::xaml::to_hstring(segments[i].label));
        if (auto icon = segment_icon(segments[i])) item.Icon(icon);
        item.Click([weak, i, tag](const auto&, const auto&) {
            std::shared_ptr<SegmentMenu> shown = weak.lock();
            if (!shown) return;
            // A click flips the item's own check mark. Selecting again sets all marks from the
            // index, so clicking the segment already chosen leaves it checked; it is still
            // reported.
            select_segment(*shown, i);
            report_toolbar(tag, 2, static_cast<std::int32_t>(i), "");
        });
        flyout.Items().Append(item);
        menu->items.push_back(item);
        menu->labels.push_back(segments[i].label);
        menu->icons.emplace_back(segments[i].glyph, segments[i].image);
    }
    menu->button.Flyout(flyout);
    // A negative state selects the first segment. An index past the end is ignored by
    // select_segment, which leaves the button without a label. Nothing is reported, since only
    // clicks report.
    select_segment(*menu, line.state >= 0 ? static_cast<std::size_t>(line.state) : 0);
    state.segment_menus[line.id] = menu;
    place_toolbar_element(window, state, index, menu->button, placement.collection, line.id, placement.overflow_group);
}

// Shows the group as a row of toggle buttons that behave like radio buttons: exactly one handler
// pass reports a choice, and the changes it makes to the other buttons stay silent through the
// suppression flag.
void insert_inline_group(void* window, ToolbarState& state, std::uint64_t index, const ToolbarLine& line,
                         const std::vector<Segment>& segments, Placement placement) {
    auto group = std::make_shared<SegmentGroup>();
    muxc::StackPanel panel;
    panel.Orientation(muxc::Orientation::Horizontal);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Starts null and takes either kind of button. AppBarToggleButton derives from
        // ToggleButton, so everything after the branch treats both alike.
        prim::ToggleButton button{nullptr};
        if (auto icon = segment_icon(segments[i])) {
            muxc::AppBarToggleButton command;
            command.Icon(icon);
            command.Label(::xaml::to_hstring(segments[i].label));
            command.LabelPosition(muxc::CommandBarLabelPosition::Collapsed);
            button = command;
        } else {
            prim::ToggleButton plain;
            plain.Content(::xaml::box_value(::xaml::to_hstring(segments[i].label)));
            button = plain;
        }
        const ::xaml::hstring label = ::xaml::to_hstring(segments[i].label);
        // An icon-only segment shows no text, so its label is given as automation name and
        // tooltip.
        mux::Automation::AutomationProperties::SetName(button, label);
        muxc::ToolTipService::SetToolTip(button, ::xaml::box_value(label));
        button.IsEnabled(line.enabled);
        // Set before the handlers are attached, so the starting choice is not reported. A state
        // that matches no index, such as -1, leaves the group with nothing chosen.
        button.IsChecked(static_cast<std::int64_t>(i) == line.state);
        panel.Children().Append(button);
        group->buttons.push_back(button);
    }
    // Weak for the same reason as in the segment menu: the group holds the buttons, and the
    // buttons hold these handlers.
    const std::weak_ptr<SegmentGroup> weak = group;
    const std::uint64_t tag = line.tag;
    for (std::size_t i = 0; i < group->buttons.size(); ++i) {
        group->buttons[i].Checked([weak, i, tag](const auto&, const auto&) {
            std::shared_ptr<SegmentGroup> shown = weak.lock();
            if (!shown || toolbar_events_suppressed()) return;
            // Unchecking the others raises their Unchecked handlers, which must not act. With
            // segment 0 chosen and 2 clicked, 0 is cleared silently and then a single report with
            // value 2 goes out.
            without_toolbar_events([&] {
                for (std::size_t other = 0; other < shown->buttons.size(); ++other)
                    if (other != i) shown->buttons[other].IsChecked(false);
            });
            report_toolbar(tag, 2, static_cast<std::int32_t>(i), "");
        });
        group->buttons[i].Unchecked([weak, i](const auto&, const auto&) {
            std::shared_ptr<SegmentGroup> shown = weak.lock();
            if (!shown || toolbar_events_suppressed()) return;
            // Reached when the user clicks the chosen segment. If no other button is checked, it
            // is checked again under suppression, so the receiver hears nothing.
            for (const auto& button : shown->buttons) {
                auto checked = button.IsChecked();
                if (checked && checked.Value()) return;
            }
            // The user cannot empty the group: the segment stays chosen.
            without_toolbar_events([&] { shown->buttons[i].IsChecked(true); });
        });
    }
    // A plain panel is not a command bar element; the container lets it sit among the primary
    // commands.
    muxc::AppBarElementContainer container;
    container.Content(panel);
    container.IsTabStop(false);
    state.groups[line.id] = group;
    // Secondary groups are built as a menu instead, so only the content panel and the primary
    // commands occur here.
    place_toolbar_element(window, state, index, container, placement.collection == 0 ? 0 : 1, line.id,
                          placement.overflow_group);
}

void insert_separator(void* window, ToolbarState& state, std::uint64_t index, const ToolbarLine& line) {
    // The content panel gets a drawn rule, 1 by 20 with 6 on either side, in place of an
    // AppBarSeparator. Its alpha of 0x33 (51 of 255) makes the grey 20 percent opaque.
    if (line.placement == "content") {
        muxc::Border rule;
        rule.Width(1);
        rule.Height(20);
        rule.Margin({6, 0, 6, 0});
        rule.Background(mux::Media::SolidColorBrush(::xaml::Windows::UI::Color{0x33, 0x80, 0x80, 0x80}));
        place_toolbar_element(window, state, index, rule, 0, line.id, 0);
        return;
    }
    const Placement placement = placement_of(line.placement);
    place_toolbar_element(window, state, index, muxc::AppBarSeparator(), placement.collection, line.id,
                          placement.overflow_group);
}

void insert_toggle(void* window, ToolbarState& state, std::uint64_t index, const ToolbarLine& line) {
    muxc::AppBarToggleButton button;
    dress_command(button, line);
    // Only state 1 counts as checked. It is set before the handlers exist, so building the item
    // reports nothing.
    button.IsChecked(line.state == 1);
    if (line.tag != 0) {
        const std::uint64_t tag = line.tag;
        button.Checked([tag](const auto&, const auto&) {
            // Changes made by code under suppression are not echoed back; the receiver hears only
            // of the others.
            if (!toolbar_events_suppressed()) report_toolbar(tag, 0, 1, "");
        });
        button.Unchecked([tag](const auto&, const auto&) {
            if (!toolbar_events_suppressed()) report_toolbar(tag, 0, 0, "");
        });
    }
    const Placement placement = placement_of(line.placement);
    place_toolbar_element(window, state, index, button, placement.collection, line.id, placement.overflow_group);
}

// Builds a plain button, or a menu button when menu_lines is given. A menu button ignores its own
// tag, as its click opens the flyout.
void insert_button(void* window, ToolbarState& state, std::uint64_t index, const ToolbarLine& line,
                   const std::vector<std::string_view>* menu_lines) {
    muxc::AppBarButton button;
    dress_command(button, line);
    if (menu_lines != nullptr) {
        std::string text;
        // The child lines were split out of the item's text; they are joined again because the
        // menu builder takes one text with a line per item.
        for (std::string_view menu_line : *menu_lines) (text += menu_line) += '\n';
        muxc::MenuFlyout flyout;
        build_menu_items(flyout.Items(), text, false);
        button.Flyout(flyout);
    } else if (line.tag != 0) {
        const std::uint64_t tag = line.tag;
        // A plain button goes through run_command, not through the toolbar handler.
        button.Click([tag](const auto&, const auto&) { run_command(tag); });
    }
    const Placement placement = placement_of(line.placement);
    place_toolbar_element(window, state, index, button, placement.collection, line.id, placement.overflow_group);
}

// A null window gives a null canvas, which the caller tests. Any other pointer is cast unchecked,
// so it must be a ShimWindow.
muxc::Canvas host_of(void* window) {
    return window != nullptr ? static_cast<ShimWindow*>(window)->root : muxc::Canvas(nullptr);
}

// Creates the window's command bar on first use and adds it to the host; later calls return the
// same state. The reference stays good while other windows come and go, since std::map does not
// move its nodes.
ToolbarState& toolbar_state_for(void* window, const muxc::Canvas& host) {
    auto found = toolbar_states().find(window);
    if (found != toolbar_states().end()) return found->second;
    ToolbarState state;
    state.command_bar = muxc::CommandBar();
    state.command_bar.Name(u"yat_toolbar");
    state.command_bar.DefaultLabelPosition(muxc::CommandBarDefaultLabelPosition::Right);
    state.command_bar.HorizontalContentAlignment(mux::HorizontalAlignment::Left);
    state.command_bar.VerticalContentAlignment(mux::VerticalAlignment::Center);
    state.content_panel = muxc::StackPanel();
    state.content_panel.Orientation(muxc::Orientation::Horizontal);
    state.content_panel.VerticalAlignment(mux::VerticalAlignment::Center);
    // The state keeps its own handle to the panel, so content items are inserted there directly
    // rather than through the bar's Content.
    state.command_bar.Content(state.content_panel);
    muxc::Canvas::SetLeft(state.command_bar, 0);
    state.command_bar.TabIndex(0);
    host.Children().Append(state.command_bar);
    return toolbar_states().emplace(window, std::move(state)).first->second;
}

// The command-bar view of an element placed among the commands.
muxc::ICommandBarElement as_command(const mux::UIElement& element) {
    if (auto c = element.try_as<muxc::AppBarButton>()) return c;
    if (auto c = element.try_as<muxc::AppBarToggleButton>()) return c;
    if (auto c = element.try_as<muxc::AppBarSeparator>()) return c;
    if (auto c = element.try_as<muxc::AppBarElementContainer>()) return c;
    // Elements of other types, such as a Border or TextBlock, can only go into the content panel.
    throw ::xaml::hresult_error(::xaml::E_NOINTERFACE, u"not a command bar element");
}

// Looks the element up by identity in its live collection, so positions are never cached and
// cannot go stale. Entries without an element carry collection -1 and are never found.
bool find_in(const ToolbarState& state, std::int32_t collection, const mux::UIElement& element, std::uint32_t& at) {
    switch (collection) {
        case 0: return state.content_panel.Children().IndexOf(element, at);
        case 1: return state.command_bar.PrimaryCommands().IndexOf(as_command(element), at);
        case 2: return state.command_bar.SecondaryCommands().IndexOf(as_command(element), at);
        default: return false;
    }
}

// An element that is no longer in its collection is left alone.
void remove_from(const ToolbarState& state, std::int32_t collection, const mux::UIElement& element) {
    std::uint32_t at = 0;
    if (!find_in(state, collection, element, at)) return;
    if (collection == 0) state.content_panel.Children().RemoveAt(at);
    else if (collection == 1) state.command_bar.PrimaryCommands().RemoveAt(at);
    else state.command_bar.SecondaryCommands().RemoveAt(at);
}

}  // namespace

// Keyed by the window pointer. Entries stay until forget_toolbar drops them, so that must happen
// before the address can serve another window.
std::map<void*, ToolbarState>& toolbar_states() {
    static std::map<void*, ToolbarState> states;
    return states;
}

// Finds elements by id for the setters. For a search field among the commands this holds the field
// itself, while the toolbar entry holds its container.
std::map<void*, std::map<std::string, mux::FrameworkElement>>& toolbar_elements() {
    static std::map<void*, std::map<std::string, mux::FrameworkElement>> elements;
    return elements;
}

// Drops the state and with it the segment groups and menus, so their handlers' weak pointers no
// longer lock. The command bar is not taken out of its canvas here.
void forget_toolbar(void* window) {
    toolbar_states().erase(window);
    toolbar_elements().erase(window);
}

// Returns null for an unknown window or id. A null id is looked up as an empty string, and items
// with an empty id are not registered when placed.
mux::FrameworkElement find_toolbar_element(void* window, const char* id) {
    auto items = toolbar_elements().find(window);
    if (items == toolbar_elements().end()) return nullptr;
    auto found = items->second.find(id != nullptr ? id : "");
    return found != items->second.end() ? found->second : mux::FrameworkElement(nullptr);
}

bool& toolbar_events_suppressed() {
    static bool suppressed = false;
    return suppressed;
}

void report_toolbar(std::uint64_t tag, std::int32_t kind, std::int32_t value, const char* text) {
    // Without a handler the event is dropped, not kept for later.
    if (toolbar_handler != nullptr) toolbar_handler(tag, kind, value, text);
}

// Translates an index over all entries into a position within one collection, then inserts the
// element and records the entry. The position is the one after the nearest earlier entry in the
// same collection, or 0 if there is none. With entries primary A, content B, primary C, a primary
// item at index 2 skips B, finds A at 0 and goes to position 1, before C.
void place_toolbar_element(void* window, ToolbarState& state, std::uint64_t index, const mux::UIElement& element,
                           std::int32_t collection, const std::string& id, std::int32_t overflow_group) {
    // An index past the end appends.
    const std::size_t count = std::min<std::uint64_t>(index, state.entries.size());
    std::uint32_t position = 0;
    for (std::size_t i = count; i-- > 0;) {
        const ToolbarEntry& before = state.entries[i];
        std::uint32_t k = 0;
        if (before.element && before.collection == collection && find_in(state, collection, before.element, k)) {
            position = k + 1;
            break;
        }
    }
    auto primary = state.command_bar.PrimaryCommands();
    // Keeps the search field last among the primary commands. The field itself goes to the end,
    // and others are capped at its position: with A at 0 and the search at 1, an item whose index
    // follows the search would get 2 and is brought back to 1.
    if (collection == 1 && state.search_container) {
        std::uint32_t s = 0;
        if (element == state.search_container) position = primary.Size();
        else if (primary.IndexOf(as_command(state.search_container), s)) position = std::min(position, s);
    }
    if (element) {
        if (collection == 0) state.content_panel.Children().InsertAt(position, element);
        else if (collection == 1) primary.InsertAt(position, as_command(element));
        else state.command_bar.SecondaryCommands().InsertAt(position, as_command(element));
    }
    // Recorded after the element is in the bar, so a throw from the insertion leaves the entries
    // unchanged. A null element is recorded too, with collection -1, to keep later indexes in step
    // with the caller's item list.
    state.entries.insert(state.entries.begin() + static_cast<std::ptrdiff_t>(count),
                         ToolbarEntry{id, element, element ? collection : -1, overflow_group});
    if (element && !id.empty()) toolbar_elements()[window].insert_or_assign(id, element.as<mux::FrameworkElement>());
}

// Builds the items described by the text. A "G" or "M" line takes its child lines with it by
// advancing i, so children are not built as items of their own.
void insert_toolbar_item(void* window, ToolbarState& state, std::uint64_t index, std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const ToolbarLine line = read_toolbar_line(split_fields(lines[i]));
        // Kinds longer than one character become empty and, like unknown ones, end up as a plain
        // button unless the id is the sidebar toggle's.
        const std::string kind = line.kind.size() == 1 ? line.kind : std::string();
        if (kind == "-") {
            insert_separator(window, state, index, line);
        } else if (kind == "F") {
            insert_search_field(window, state, index, line);
        } else if (line.id == sidebar_toggle_id) {
            // The navigation view's own pane button serves; the item only keeps its place.
            place_toolbar_element(window, state, index, nullptr, -1, line.id, 0);
        } else if (kind == "L") {
            // Labels go into the content panel whatever their placement says, since a TextBlock is
            // not a command bar element.
            muxc::TextBlock label;
            label.Text(::xaml::to_hstring(line.label));
            label.VerticalAlignment(mux::VerticalAlignment::Center);
            label.Margin({8, 0, 8, 0});
            place_toolbar_element(window, state, index, label, 0, line.id, 0);
        } else if (kind == "T") {
            insert_toggle(window, state, index, line);
        } else if (kind == "G") {
            std::vector<Segment> segments;
            for (std::string_view child : child_lines(lines, i)) {
                const std::vector<std::string_view> fields = split_fields(child);
                // Short lines and lines of another kind are skipped without taking a number:
                // segment indexes, in the state and in reports, count only the lines kept.
                if (fields.size() >= 4 && fields[0] == "g")
                    segments.push_back({std::string(fields[3]), std::string(fields[2]), std::string(fields[1])});
            }
            if (line.placement == "secondary")
                insert_segment_menu(window, state, index, line, segments, placement_of(line.placement));
            else
                insert_inline_group(window, state, index, line, segments, placement_of(line.placement));
        } else if (kind == "M") {
            const std::vector<std::string_view> menu_lines = child_lines(lines, i);
            insert_button(window, state, index, line, &menu_lines);
        } else {
            insert_button(window, state, index, line, nullptr);
        }
    }
}

// Brings the check marks, the button's label, its icon and its automation name in line with one
// segment. It reports nothing, and an index out of range changes nothing.
void select_segment(SegmentMenu& menu, std::size_t index) {
    if (index >= menu.items.size()) return;
    for (std::size_t i = 0; i < menu.items.size(); ++i) menu.items[i].IsChecked(i == index);
    const ::xaml::hstring label = ::xaml::to_hstring(menu.labels[index]);
    menu.button.Label(label);
    const auto& [glyph, image] = menu.icons[index];
    // Set even when the segment has no icon, so the previous segment's icon does not linger.
    menu.button.Icon(make_item_icon(glyph.c_str(), image.c_str(), ""));
    mux::Automation::AutomationProperties::SetName(menu.button, label);
}

namespace body {

void yat_xaml_set_toolbar_handler(void (*handler)(uint64_t tag, int32_t kind, int32_t value, const char* text)) {
    toolbar_handler = handler;
}

// Inserts at the given index among the window's items, creating the toolbar if it has none; a
// negative index means the front. The second parameter is not used.
void yat_xaml_toolbar_insert(void* window, int32_t, int32_t index, const char* line) {
    muxc::Canvas host = host_of(window);
    if (!host) return;
    ToolbarState& state = toolbar_state_for(window, host);
    insert_toolbar_item(window, state, index >= 0 ? static_cast<std::uint64_t>(index) : 0, line != nullptr ? line : "");
}

// Removes the first entry with this id, along with what is kept under the id elsewhere. An unknown
// window or a null id does nothing.
void yat_xaml_toolbar_remove(void* window, const char* id) {
    auto found = toolbar_states().find(window);
    if (found == toolbar_states().end() || id == nullptr) return;
    ToolbarState& state = found->second;
    const std::string key = id;
    for (auto entry = state.entries.begin(); entry != state.entries.end(); ++entry) {
        if (entry->id != key) continue;
        // While this is set, other primary items are held in front of the search field, so it must
        // be cleared along with it.
        if (entry->element && entry->element == state.search_container) state.search_container = nullptr;
        // The entry still supplies the element and its collection here, so this has to come before
        // the erase.
        if (entry->element) remove_from(state, entry->collection, entry->element);
        state.entries.erase(entry);
        // Needed as well as sufficient: erasing invalidated the iterator.
        break;
    }
    if (auto items = toolbar_elements().find(window); items != toolbar_elements().end()) items->second.erase(key);
    // Releases the owning pointers, after which the handlers of a removed group or menu do
    // nothing. Erasing an id that has neither is harmless.
    state.groups.erase(key);
    state.segment_menus.erase(key);
}

}  // namespace body

}  // namespace yat::xaml
