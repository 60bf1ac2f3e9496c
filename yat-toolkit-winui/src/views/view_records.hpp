// The per-thread records of the view module: what creation learns about an
// element and later updates and queries read. Each function borrows one field
// for one map operation.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/winui/views/views.hpp"

namespace yat::winui {

// An inspector: its two slot hosts, its node, and the children attach filed
// into the pane host (detach takes each from the host that holds it).
struct InspectorRecord {
    core::NativeHandle content_host = 0;
    core::NativeHandle pane_host = 0;
    std::uint64_t node = 0;
    std::set<core::NativeHandle> in_pane_host;
};
struct InspectorPaneRecord {
    std::uint64_t node = 0;
    bool flag = false;
};

// A split view: its node, the content host the shim made with it, whether a
// pane mode was set, the nav menu that fills it (0 until one arrives) with its
// selected index, and its page rows (page element and title).
struct SplitViewRecord {
    std::uint64_t node = 0;
    core::NativeHandle content_host = 0;
    bool tab_layout = false;
    bool pane_mode = false;
    std::uint64_t menu_node = 0;
    std::int32_t menu_selected = 0;
    std::vector<std::pair<core::NativeHandle, std::string>> pages;
    // The sidebar items it was last filled with, every list as given.
    std::string filled_items;
};

struct ViewRecords {
    Guarded<std::unordered_map<core::NativeHandle, std::uint8_t>> label_alignments;
    Guarded<std::unordered_map<core::NativeHandle, std::uint64_t>> text_field_nodes;
    Guarded<std::unordered_map<core::NativeHandle, std::uint64_t>> cover_nodes;
    Guarded<std::set<core::NativeHandle>> sheet_covers;
    Guarded<std::set<core::NativeHandle>> canvases;
    Guarded<std::unordered_map<core::NativeHandle, std::uint64_t>> nav_page_nodes;
    Guarded<std::unordered_map<core::NativeHandle, core::NativeHandle>> scroll_contents;
    // A panel's children as the tree orders them: a child attached later takes its
    // place among them, not the last one.
    Guarded<std::unordered_map<core::NativeHandle, std::vector<core::NativeHandle>>> panel_children;
    // Scroll views that move only across: a range brought into view is their (left, width).
    Guarded<std::set<core::NativeHandle>> across_scrolls;
    Guarded<std::unordered_map<core::NativeHandle, InspectorRecord>> inspectors;
    Guarded<std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>> inspector_children;
    Guarded<std::unordered_map<core::NativeHandle, InspectorPaneRecord>> inspector_panes;
    Guarded<std::unordered_map<core::NativeHandle, SplitViewRecord>> split_views;
    Guarded<std::unordered_map<core::NativeHandle, std::uint64_t>> split_view_nodes;
    Guarded<std::optional<core::NativeHandle>> pending_split_view;
    Guarded<std::unordered_map<core::NativeHandle, core::NativeHandle>> nav_menu_hosts;
    Guarded<std::unordered_map<core::NativeHandle, NavListCounts>> nav_lists;
    Guarded<std::set<core::NativeHandle>> attached_panes;
    // Family -> the font source text, none when the family has no font file.
    Guarded<std::unordered_map<std::string, std::optional<std::string>>> font_sources;
};

inline core::NativeHandle view_handle(void* element) { return reinterpret_cast<core::NativeHandle>(element); }

inline ViewRecords& view_records() { return ThreadRecord<ViewRecords>::get(); }

template <class Map, class Key>
auto find_in(Guarded<Map>& field, const Key& key) -> std::optional<typename Map::mapped_type> {
    auto map = field.read();
    if (auto found = map->find(key); found != map->end()) return found->second;
    return std::nullopt;
}

}  // namespace yat::winui
