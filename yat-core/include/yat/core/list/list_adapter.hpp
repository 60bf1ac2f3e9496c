// `ListAdapter`: the callbacks through which a native list learns what to show.
//
// The tree builds one with `build_list_adapter` when a list is configured and
// hands it to the native backend. Every callback takes and returns *visible*
// indexes (see visible_rows.hpp) and maps them to model rows; it is called on the
// UI thread only, possibly from inside a tree operation that drives the native
// list: then the callbacks that need the tree skip their work (or answer their
// default) and `cell_dropped` waits until the tree is free.
//
// Entries are empty when the model lacks the capability (see each field).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/list/list_model.hpp"

namespace yat::core {

class VisibleRows;

// A native cell is the backend's handle of one recycled cell view.
using NativeCell = std::uint64_t;

struct ListAdapter {
    std::function<std::uint64_t()> item_count;
    std::function<std::uint64_t(std::uint64_t visible)> item_id;
    std::function<void(std::uint64_t visible, NativeCell cell)> realize_cell;
    std::function<void(std::uint64_t visible, NativeCell cell)> realize_cell_measured;
    std::function<void(NativeCell cell)> cell_unbound;
    std::function<void(NativeCell cell)> cell_dropped;
    std::function<void(NativeCell cell, double width)> set_cell_value;
    std::function<double(NativeCell cell)> cell_value;
    // With `report_visible_rows`.
    std::function<void(std::uint64_t visible)> on_visible_index;
    std::function<void(std::uint64_t first, std::uint64_t last, double distance)> on_visible_range;
    // With `report_reset`.
    std::function<void()> on_reset;
    // A mapped list with at least one fixed item.
    std::function<bool(std::uint64_t visible)> is_fixed_item;
    // A mapped list with sections.
    std::function<bool(std::uint64_t visible)> is_section_header;
    // Beside the two above: every visible index for which each holds, ascending.
    std::function<std::vector<std::uint64_t>()> fixed_items;
    std::function<std::vector<std::uint64_t>()> section_headers;
    // With `reorder`: moves never leave the moved row's section.
    std::function<std::optional<std::uint64_t>(std::uint64_t from, std::uint64_t to)> reorder_target;
    std::function<void(std::uint64_t from, std::uint64_t to)> reorder_apply;
    // With `delete_rows` and without sections.
    std::function<bool(std::uint64_t visible)> can_delete;
    std::function<void(std::uint64_t visible)> delete_row;
    // With `swipe`.
    std::function<std::vector<SwipeAction>(std::uint64_t visible, std::uint8_t edge)> swipe_actions;
    std::function<void(std::uint64_t visible, std::uint8_t edge, std::uint64_t index)> swipe_apply;
};

ListAdapter build_list_adapter(NodeId node, std::shared_ptr<ListModel> model, std::shared_ptr<VisibleRows> rows);

}  // namespace yat::core
