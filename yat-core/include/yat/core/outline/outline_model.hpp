// `OutlineModel`: how the outline piece describes a "yat.tree" node's rows.
//
// Rows are named by 64-bit keys the piece chooses; a key names the same item
// across reloads. The model answers the outline's shape lazily (children of a row,
// or of the roots when no parent is given), a few flags per row, the row's label,
// and builds a row's content into a cell node. A movable outline adds the move
// pair: a guard that may deny a move request and the move itself. The tree keeps
// the model shared with every callback the native tree view holds; it is never
// changed once configured. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/list/list_model.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

// A request to move `item` under `parent` (none: to the roots). The two words
// say where among the new siblings, as the outline piece and the drop agree.
struct OutlineMoveRequest {
    std::uint64_t item = 0;
    std::optional<std::uint64_t> parent;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    friend bool operator==(const OutlineMoveRequest&, const OutlineMoveRequest&) = default;
};

class OutlineModel {
public:
    OutlineModel() = default;
    OutlineModel(const OutlineModel&) = default;
    OutlineModel(OutlineModel&&) noexcept = default;
    OutlineModel& operator=(const OutlineModel&) = default;
    OutlineModel& operator=(OutlineModel&&) noexcept = default;
    // Releases the callbacks in field order, so that what they captured goes in a
    // known order.
    ~OutlineModel();

    // Rows size themselves by their content; otherwise each is `row_height` tall.
    bool self_sizing = true;
    double row_height = 0.0;
    std::function<std::uint64_t(std::optional<std::uint64_t> parent)> child_count;
    std::function<std::optional<std::uint64_t>(std::optional<std::uint64_t> parent, std::uint64_t index)> child_at;
    // Per row: nonzero when the row can have children, may not be selected, is
    // expanded.
    std::function<std::uint32_t(std::uint64_t key)> has_children;
    std::function<std::uint32_t(std::uint64_t key)> unselectable;
    std::function<std::uint32_t(std::uint64_t key)> expanded;
    // Builds the row's content under the cell node; the answer's rebind points the
    // content at another row when the native view reuses the cell.
    std::function<ListCell(std::uint64_t key, NodeId cell)> build_row;
    // The row's accessible label.
    std::function<std::string(std::uint64_t key)> label;
    // The row a key text names (automation).
    std::function<std::optional<std::uint64_t>(std::string_view key)> row_for_key;
    // Optional: the row's context menu.
    std::function<std::vector<MenuEntry>(std::uint64_t key)> context_menu;
    // The move pair, both set or both empty: the guard answers true to deny a
    // move; the move answers whether it was refused after all.
    std::function<bool(const OutlineMoveRequest&)> move_guard;
    std::function<bool(const OutlineMoveRequest&)> move_apply;

    bool movable() const noexcept { return move_guard && move_apply; }
};

}  // namespace yat::core
