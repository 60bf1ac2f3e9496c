// Attaching and detaching children: split views stack their pages (or take one
// content), inspectors sort children into their content and pane hosts, scroll
// views hold children in their inner panel, and every other view holds them
// itself.
#include <algorithm>
#include <set>
#include <utility>

#include "views/view_records.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/state/posters.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/viewops/view_operations.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace {

namespace ev = core::ev;

// Both sides of an element's laid-out size, when both are above 0.
std::optional<core::Size> positive_size(NativeHandle element) {
    double width = 0.0;
    double height = 0.0;
    yat_xaml_actual_size(shim_element(element), &width, &height);
    if (width > 0.0 && height > 0.0) return core::Size{width, height};
    return std::nullopt;
}

std::optional<std::pair<NativeHandle, SplitViewRecord>> split_view_of_node(std::uint64_t node) {
    auto records = view_records().split_views.read();
    for (const auto& [handle, record] : *records)
        if (record.node == node) return std::pair{handle, record};
    return std::nullopt;
}

// Only the top page of a tab layout shows; the back button while pages stack up.
void refresh_page_stack(NativeHandle split, const SplitViewRecord& record) {
    for (std::size_t row = 0; row < record.pages.size(); ++row)
        yat_xaml_set_visible(shim_element(record.pages[row].first), row + 1 == record.pages.size() ? 1 : 0);
    yat_xaml_nav_set_back_button(shim_element(split), record.pages.size() > 1 ? 1 : 0);
    if (!record.pages.empty()) {
        const ShimText title = to_c_string(record.pages.back().second);
        yat_xaml_nav_set_title(shim_element(split), title.c_str());
    }
}

// The page at the menu's selected index shows (clamped to the last row).
void refresh_stacked_pages(const SplitViewRecord& record) {
    if (record.pages.empty()) return;
    const std::size_t selected =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(record.menu_selected, 0)), record.pages.size() - 1);
    for (std::size_t row = 0; row < record.pages.size(); ++row)
        yat_xaml_set_visible(shim_element(record.pages[row].first), row == selected ? 1 : 0);
}

void refresh_split_view(NativeHandle split) {
    auto record = find_in(view_records().split_views, split);
    if (!record) return;
    if (record->tab_layout)
        refresh_page_stack(split, *record);
    else if (record->pane_mode)
        refresh_stacked_pages(*record);
}

void attach_to_split_view(NativeHandle split, SplitViewRecord record, NativeHandle child, std::size_t index) {
    const std::uint64_t page_node = find_in(view_records().nav_page_nodes, child).value_or(0);
    if (!record.tab_layout && index == 0) {
        // The first child is the split view's own pane content; nothing waits for its size.
        yat_xaml_nav_attach(shim_element(split), shim_element(child));
        view_records().attached_panes.write()->insert(child);
        return;
    }
    yat_xaml_add_child(shim_element(record.content_host), shim_element(child));
    if (auto records = view_records().split_views.write(); records->contains(split))
        (*records)[split].pages.emplace_back(child, std::string());
    winui_main_poster([split_node = record.node, page_node] {
        // Runs after the page's first layout pass; the split view may be gone.
        auto found = split_view_of_node(split_node);
        if (!found) return;
        if (auto size = positive_size(found->second.content_host))
            emit_native_event(page_node, ev::Resized{*size});
        refresh_split_view(found->first);
    });
}

void attach_to_inspector(NativeHandle parent, const InspectorRecord& inspector, NativeHandle child,
                         std::size_t index) {
    // A pane piece names its slot; any other child goes by its index.
    const auto pane = find_in(view_records().inspector_panes, child);
    const int slot = pane ? (pane->flag ? 1 : 0) : (index == 1 ? 1 : 0);
    const NativeHandle host = slot == 1 ? inspector.pane_host : inspector.content_host;
    yat_xaml_add_child(shim_element(host), shim_element(child));
    // Its index is gone by the time it is detached: the host is remembered.
    if (auto records = view_records().inspectors.write(); records->contains(parent)) {
        std::set<NativeHandle>& in_pane_host = (*records)[parent].in_pane_host;
        if (slot == 1)
            in_pane_host.insert(child);
        else
            in_pane_host.erase(child);
    }
    const std::uint64_t child_node = pane ? pane->node : 0;
    if (child_node == 0) return;
    if (auto records = view_records().inspector_children.write(); records->contains(inspector.node))
        (*records)[inspector.node].push_back(child_node);
    if (auto size = positive_size(host)) emit_native_event(child_node, ev::Resized{*size});
}

}  // namespace

void resize_split_view_pages(std::uint64_t split_node) {
    const auto found = split_view_of_node(split_node);
    if (!found) return;
    const auto size = positive_size(found->second.content_host);
    if (!size) return;
    for (const auto& [page, title] : found->second.pages)
        if (auto node = find_in(view_records().nav_page_nodes, page)) emit_native_event(*node, ev::Resized{*size});
}

void winui_attach_child(NativeHandle parent, NativeHandle child, std::size_t index) {
    if (auto split = find_in(view_records().split_views, parent)) {
        attach_to_split_view(parent, std::move(*split), child, index);
        return;
    }
    if (auto inspector = find_in(view_records().inspectors, parent)) {
        attach_to_inspector(parent, *inspector, child, index);
        return;
    }
    const NativeHandle panel = find_in(view_records().scroll_contents, parent).value_or(parent);
    NativeHandle before = 0;
    {
        auto records = view_records().panel_children.write();
        std::vector<NativeHandle>& row = (*records)[panel];
        const auto at = row.begin() + static_cast<std::ptrdiff_t>(std::min(index, row.size()));
        if (at != row.end()) before = *at;
        row.insert(at, child);
    }
    yat_xaml_insert_child(shim_element(panel), shim_element(child), before != 0 ? shim_element(before) : nullptr);
}

void winui_detach_child(NativeHandle parent, NativeHandle child) {
    if (auto split = find_in(view_records().split_views, parent)) {
        if (auto records = view_records().split_views.write(); records->contains(parent))
            std::erase_if((*records)[parent].pages, [&](const auto& row) { return row.first == child; });
        view_records().attached_panes.write()->erase(child);
        yat_xaml_remove_child(shim_element(split->content_host), shim_element(child));
        refresh_split_view(parent);
        return;
    }
    NativeHandle container = find_in(view_records().scroll_contents, parent).value_or(parent);
    if (auto records = view_records().inspectors.write(); records->contains(parent)) {
        InspectorRecord& inspector = (*records)[parent];
        container = inspector.in_pane_host.erase(child) != 0 ? inspector.pane_host : inspector.content_host;
    }
    if (auto records = view_records().panel_children.write(); records->contains(container))
        std::erase((*records)[container], child);
    yat_xaml_remove_child(shim_element(container), shim_element(child));
}

}  // namespace yat::winui
