/*
 * Creates and updates split views and navigation menus, which share their state through
 * view_records(). Creating a split view leaves its handle in a pending slot; the next menu created
 * takes it and supplies the split view's sidebar and tab items, or take_pending_split_view
 * attaches the content host as a pane instead. A menu that took a split view is an empty container
 * mapped to it in nav_menu_hosts, and later item and selection updates follow that mapping. A menu
 * that found the slot empty is a list element of its own.
 */
#include "views/nav_views.hpp"

#include <algorithm>
#include <string>

#include "views/view_records.hpp"
#include "yat/core/appearance/layout_direction.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/images/images.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/encodings.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

namespace cb = callbacks;

// Produces exactly count entries however long the column is, so entry i of each joined list
// belongs to row i. One item "a" with count 3 and a newline separator gives "a" followed by two
// newlines. Items past count are dropped.
template <class Item, class F>
std::string joined(const std::vector<Item>& items, std::size_t count, char separator, F&& line) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += separator;
        if (i < items.size()) out += line(items[i]);
    }
    return out;
}

std::string text_or_empty(const std::optional<std::string>& text) { return text_list_entry(text); }

// One column per item: absent entries of a shorter column stay empty.
template <class Item>
std::vector<std::optional<Item>> column(const std::vector<std::optional<Item>>& items, std::size_t count) {
    // The copy stops at the shorter of the two lengths to stay inside the source; resize then pads
    // with empty optionals.
    std::vector<std::optional<Item>> out(items.begin(), items.begin() + std::min(items.size(), count));
    out.resize(count);
    return out;
}

// Counts only the rows that carry a header title; the result feeds the list's natural height.
std::size_t header_count(const core::NavMenuRows& rows) {
    return static_cast<std::size_t>(std::count_if(rows.header_titles.begin(), rows.header_titles.end(),
                                                  [](const auto& title) { return title.has_value(); }));
}

// A split view gets the menu's rows as its sidebar items and tab items.
void fill_split_view(NativeHandle split, const core::NavMenuRows& rows, std::int32_t selected) {
    // The titles decide the number of rows, and the other columns are cut or padded to it.
    const std::size_t n = rows.titles.size();
    auto line = [](const std::string& text) { return text_list_entry(text); };
    // Tab entries are separated by the 0x1f character, unlike the newline-separated sidebar lists
    // below, and are sent on every fill.
    const ShimText tab_titles = to_c_string(joined(rows.titles, n, '\x1f', line));
    const ShimText tab_keys = to_c_string(joined(rows.ids, n, '\x1f', line));
    yat_xaml_nav_tabs_set_items(shim_element(split), tab_titles.c_str(), tab_keys.c_str());

    const ShimText titles = to_c_string(joined(rows.titles, n, '\n', line));
    auto file_name = [](const std::optional<std::string>& name) { return name ? asset_file_name(*name) : std::string(); };
    const ShimText first_files = to_c_string(joined(rows.symbols, n, '\n', file_name));
    // icon_lines and tint_lines take no count, so the column is brought to n entries before the
    // call.
    const ShimText first_vectors = to_c_string(icon_lines(column(rows.symbols, n)));
    const ShimText first_tints = to_c_string(tint_lines(column(rows.tints, n)));
    const ShimText second_files = to_c_string(joined(rows.details, n, '\n', file_name));
    const ShimText second_vectors = to_c_string(icon_lines(column(rows.details, n)));
    const ShimText second_tints = to_c_string(tint_lines(column(rows.accents, n)));
    const ShimText headers = to_c_string(joined(rows.header_titles, n, '\n', text_or_empty));
    // Items the sidebar shows already are not built again (a new task changes
    // only the counts): rebuilding every row and its symbols redraws the window.
    std::string items;
    // The eight lists become one key for comparison. The zero byte after each keeps the
    // boundaries: without it, "ab" then "" would equal "a" then "b".
    for (const ShimText* list : {&titles, &first_files, &first_vectors, &first_tints, &second_files, &second_vectors,
                                 &second_tints, &headers}) {
        items += list->c_str();
        items += '\0';
    }
    bool shown = false;
    // The write access lasts only for this if statement and is released before the shim is called.
    // A split view without a record leaves shown false, so its items are sent each time.
    if (auto records = view_records().split_views.write(); records->contains(split)) {
        std::string& filled = (*records)[split].filled_items;
        shown = filled == items;
        filled = std::move(items);
    }
    if (!shown)
        yat_xaml_nav_set_items(shim_element(split), titles.c_str(), first_files.c_str(), first_vectors.c_str(),
                               first_tints.c_str(), second_files.c_str(), second_vectors.c_str(),
                               second_tints.c_str(), headers.c_str());
    // Rebuilt items have none, and kept ones may show other counts: every fill
    // sends the badges again.
    const ShimText badges = to_c_string(joined(rows.badges, n, '\n', text_or_empty));
    yat_xaml_nav_set_badges(shim_element(split), badges.c_str());
    // Selection comes last because the index refers to the items set above.
    yat_xaml_nav_set_selected(shim_element(split), selected);
}

// Sends the items on every call, with no comparison against the previous fill, then replaces the
// stored counts that measuring uses.
void fill_nav_list(NativeHandle list, const core::NavMenuRows& rows, std::int32_t selected) {
    const std::size_t n = rows.titles.size();
    const ShimText titles = to_c_string(joined(rows.titles, n, '\n', [](const std::string& t) { return text_list_entry(t); }));
    const ShimText headers = to_c_string(joined(rows.header_titles, n, '\n', text_or_empty));
    yat_xaml_navlist_set_items(shim_element(list), titles.c_str(), headers.c_str());
    yat_xaml_navlist_set_selected(shim_element(list), selected);
    view_records().nav_lists.write()->insert_or_assign(list, NavListCounts{n, header_count(rows)});
}

// The menu handle is either a host standing in for a split view or a list itself; nav_menu_hosts
// tells which, and the shim calls differ for the two.
void set_items(NativeHandle menu, const core::NavMenuRows& rows, std::optional<std::uint64_t> selected) {
    if (auto split = find_in(view_records().nav_menu_hosts, menu))
        fill_split_view(*split, rows, nav_selection_index(selected));
    else
        fill_nav_list(menu, rows, nav_selection_index(selected));
}

void set_selection(NativeHandle menu, std::optional<std::uint64_t> selected) {
    if (auto split = find_in(view_records().nav_menu_hosts, menu))
        yat_xaml_nav_set_selected(shim_element(*split), nav_selection_index(selected));
    else
        yat_xaml_navlist_set_selected(shim_element(menu), nav_selection_index(selected));
}

}  // namespace

// -1 stands for no selection. Larger indexes are capped before the cast, so 3000000000 becomes
// 2147483647 rather than a negative number.
std::int32_t nav_selection_index(std::optional<std::uint64_t> index) noexcept {
    if (!index) return -1;
    return static_cast<std::int32_t>(std::min<std::uint64_t>(*index, 2147483647));
}

NativeHandle create_split_view(const core::NavNodeProps& props, std::uint64_t node) {
    // Filled by the shim during creation with the element that hosts the content.
    void* content = nullptr;
    const NativeHandle handle = view_handle(yat_xaml_nav_new(node, &cb::on_nav_selection, &cb::on_nav_size,
                                                             &cb::on_nav_back, &content, 0,
                                                             core::locale_is_rtl() ? 1 : 0, 0, 0, "", &cb::on_nav_tab));
    if (handle == 0) {
        // The next menu is not this failed view's: it makes a list of its own.
        view_records().pending_split_view.write()->reset();
        return handle;
    }
    // Styles 1 to 3 set a pane mode, but only style 1 keeps the handle out of the pending slot
    // below. Style 2, for example, gets a pane mode and still waits for a menu.
    const bool pane_mode = props.style >= 1 && props.style <= 3;
    if (pane_mode) yat_xaml_nav_set_pane_mode(shim_element(handle), props.style);
    SplitViewRecord record;
    record.node = node;
    record.content_host = view_handle(content);
    record.pane_mode = pane_mode;
    view_records().split_views.write()->insert_or_assign(handle, std::move(record));
    view_records().split_view_nodes.write()->insert_or_assign(handle, node);
    // A stacked split view shows one column at a time: its sidebar content
    // stays a stand-alone list in the column the core shows.
    *view_records().pending_split_view.write() = props.style == 1 ? std::nullopt : std::optional(handle);
    return handle;
}

NativeHandle create_nav_menu(const core::NavMenuProps& props, std::uint64_t node) {
    std::optional<NativeHandle> split;
    // Taking the handle and clearing the slot happen under one write access, so a pending split
    // view is claimed once and a second menu gets a list.
    std::swap(split, *view_records().pending_split_view.write());
    const std::int32_t selected = nav_selection_index(props.selected);
    if (split) {
        // fill_split_view takes its own write access to split_views, so it must run before the one
        // opened below.
        fill_split_view(*split, props.rows, selected);
        // With nothing selected the shim was sent -1, while the record keeps 0 as menu_selected.
        if (auto record = view_records().split_views.write(); record->contains(*split)) {
            (*record)[*split].menu_node = node;
            (*record)[*split].menu_selected = std::max(selected, 0);
            // The pane's rows are the split view's items: a row the person picks
            // there is this menu's selection.
            set_nav_selection_target((*record)[*split].node, node);
        }
        // The menu's node still needs an element of its own, so it gets an empty container, which
        // winui_measure_native sizes as 0 by 0. The mapping is stored only if the container was
        // created.
        const NativeHandle host = view_handle(yat_xaml_container_new());
        if (host == 0) return host;
        view_records().nav_menu_hosts.write()->insert_or_assign(host, *split);
        return host;
    }
    // The list reports picks with its own node, so no selection target has to be set as for a
    // split view.
    const NativeHandle list = view_handle(yat_xaml_navlist_new(node, &cb::on_index_selected));
    if (list == 0) return list;
    fill_nav_list(list, props.rows, selected);
    return list;
}

// Handles a split view whose slot no menu has claimed. The slot is emptied first, so it stays
// clear even when one of the early returns is taken.
void take_pending_split_view() {
    std::optional<NativeHandle> split;
    std::swap(split, *view_records().pending_split_view.write());
    if (!split) return;
    auto record = find_in(view_records().split_views, *split);
    if (!record || record->content_host == 0) return;
    // Marking the host before attaching means that a frame set from here on already takes the
    // fixed-strip path in winui_set_frame.
    view_records().attached_panes.write()->insert(record->content_host);
    yat_xaml_nav_attach(shim_element(*split), shim_element(record->content_host));
}

void update_nav_menu(NativeHandle menu, const core::NavMenuPatch& patch) {
    if (const auto* items = std::get_if<core::nav_menu_patch::Items>(&patch)) {
        // This patch carries titles only. The other columns stay empty and are padded, so a fill
        // from it sends blank icons, tints, headers and badges.
        core::NavMenuRows rows;
        rows.titles = items->titles;
        set_items(menu, rows, items->selected);
    } else if (const auto* selection = std::get_if<core::nav_menu_patch::Selection>(&patch)) {
        set_selection(menu, selection->index);
    }
}

// Unlike the patch overload, a rows update brings the full set of columns; a selection update
// leaves the items alone. Other alternatives are ignored.
void update_nav_menu(NativeHandle menu, const core::NavMenuUpdate& update) {
    if (const auto* rows = std::get_if<core::nav_menu_update::Rows>(&update))
        set_items(menu, rows->rows, rows->selected);
    else if (const auto* selected = std::get_if<core::nav_menu_update::Selected>(&update))
        set_selection(menu, selected->index);
}

// Titles go to the top page row; until the page rows are kept there is none.
void update_split_view(NativeHandle split, const core::NavPageUpdate& update) {
    // Points into the update, so nothing is copied; it stays null for updates that carry no title,
    // and those end here.
    const std::string* title = nullptr;
    if (const auto* push = std::get_if<core::nav_page_update::Push>(&update)) title = &push->title;
    if (const auto* set = std::get_if<core::nav_page_update::SetTitle>(&update)) title = &set->title;
    if (!title) return;
    auto record = find_in(view_records().split_views, split);
    // Without this check, back() below would be called on an empty vector.
    if (!record || record->pages.empty()) return;
    const ShimText text = to_c_string(*title);
    yat_xaml_nav_set_title(shim_element(record->pages.back().first), text.c_str());
}

// Only looks at the slot and leaves it filled, whereas create_nav_menu and take_pending_split_view
// empty it.
std::optional<NativeHandle> pending_split_view() { return *view_records().pending_split_view.read(); }
std::optional<NavListCounts> nav_list_counts(NativeHandle list) { return find_in(view_records().nav_lists, list); }
bool is_attached_pane(NativeHandle host) { return view_records().attached_panes.read()->contains(host); }

}  // namespace yat::winui
