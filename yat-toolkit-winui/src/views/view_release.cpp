// What the views module forgets when the tree releases an element. Shim handles
// are freed records whose addresses come back for new elements: whatever is left
// here under a released handle would be inherited by the next element that gets
// it (a container taken for a canvas, a cover framed as a sheet).
#include <algorithm>
#include <vector>

#include "views/view_records.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

template <class Map>
std::optional<typename Map::mapped_type> take_view_record(Guarded<Map>& field, core::NativeHandle key) {
    auto map = field.write();
    auto found = map->find(key);
    if (found == map->end()) return std::nullopt;
    std::optional<typename Map::mapped_type> value = std::move(found->second);
    map->erase(found);
    return value;
}

void forget_text_field(core::NativeHandle view) {
    const std::optional<std::uint64_t> node = take_view_record(view_records().text_field_nodes, view);
    if (!node) return;
    // A field rebuilt as a password box keeps its node under the new element.
    {
        auto fields = view_records().text_field_nodes.read();
        if (std::ranges::any_of(*fields, [&](const auto& entry) { return entry.second == *node; })) return;
    }
    forget_programmatic_text(*node);
}

}  // namespace

void forget_view_records(core::NativeHandle view) {
    ViewRecords& records = view_records();
    std::vector<core::NativeHandle> hosts;

    records.label_alignments.write()->erase(view);
    records.panel_children.write()->erase(view);
    forget_text_field(view);
    records.nav_lists.write()->erase(view);
    records.nav_page_nodes.write()->erase(view);

    if (auto inspector = take_view_record(records.inspectors, view)) {
        records.inspector_children.write()->erase(inspector->node);
        hosts.push_back(inspector->content_host);
        hosts.push_back(inspector->pane_host);
    }
    records.inspector_panes.write()->erase(view);
    records.nav_menu_hosts.write()->erase(view);
    records.attached_panes.write()->erase(view);

    if (auto split = take_view_record(records.split_views, view)) {
        std::erase_if(*records.split_view_nodes.write(), [&](const auto& entry) { return entry.second == split->node; });
        records.attached_panes.write()->erase(split->content_host);
        hosts.push_back(split->content_host);
    }
    records.split_view_nodes.write()->erase(view);
    if (auto pending = records.pending_split_view.write(); *pending == view) pending->reset();

    records.across_scrolls.write()->erase(view);
    if (auto content = take_view_record(records.scroll_contents, view)) hosts.push_back(*content);

    records.canvases.write()->erase(view);
    forget_cover(view);
    records.sheet_covers.write()->erase(view);
    records.cover_nodes.write()->erase(view);

    for (core::NativeHandle host : hosts) {
        records.panel_children.write()->erase(host);
        if (host != 0) yat_xaml_destroy(shim_element(host));
    }
}

}  // namespace yat::winui
