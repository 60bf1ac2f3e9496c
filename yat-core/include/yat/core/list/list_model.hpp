// `ListModel`: how the list piece describes a "yat.list" node's rows to the core.
//
// The model is a set of callables over the application's rows: how many there are,
// a stable 64-bit id per row, how to build a row's content in a cell node, and
// optionally how rows are reordered, deleted, swiped and grouped into sections,
// plus fixed items (top and bottom spacers, header, footer, empty placeholder).
// It is shared between the tree's list entry and every callback made from it, and
// immutable once configured. UI thread only.
//
// Trap: the `row_count`, `row_id` and section `key` callables run while the list's
// visible-row mapping is being rebuilt; they must not query their own list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/layout/geometry.hpp"
#include "yat/spec/color.hpp"
#include "yat/spec/symbol_icon.hpp"

namespace yat::core {

// Points an existing cell's content at another row. The empty cells the core makes
// itself (spacers, absent builders) get one that does nothing.
class CellContent {
public:
    using Rebind = std::function<void(std::uint64_t row)>;
    CellContent() = default;
    explicit CellContent(Rebind rebind) : rebind_(std::move(rebind)) {}
    void rebind(std::uint64_t row) const {
        if (rebind_) rebind_(row);
    }

private:
    Rebind rebind_;
};

// What every cell builder returns: the scope that owns the cell's content, and its
// rebind.
struct ListCell {
    ScopeKey scope;
    std::shared_ptr<CellContent> content;
};

// One action a row offers on a swipe edge. Only `title` is read by the core (it is
// also what automation compares); the native side receives all four.
struct SwipeAction {
    std::string title;
    std::optional<spec::Rgba> tint{};
    std::uint8_t style = 0;
    std::optional<spec::SymbolIcon> icon{};
    friend bool operator==(const SwipeAction&, const SwipeAction&) = default;
};

struct RowReorder {
    // (from, proposed) → the row a move of `from` may land on; none refuses it.
    std::function<std::optional<std::uint64_t>(std::uint64_t from, std::uint64_t proposed)> target;
    std::function<void(std::uint64_t from, std::uint64_t to)> apply;
};

struct RowDelete {
    std::function<bool(std::uint64_t row)> guard;
    std::function<void(std::uint64_t row)> apply;
};

struct RowSwipe {
    // Edge 0 leading, 1 trailing.
    std::function<std::vector<SwipeAction>(std::uint64_t row, std::uint8_t edge)> actions;
    std::function<void(std::uint64_t row, std::uint8_t edge, std::uint64_t index)> apply;
};

struct RowSections {
    // Consecutive rows with equal keys form one section.
    std::function<std::uint64_t(std::uint64_t row)> key;
    std::function<ListCell(std::uint64_t first_row, NodeId cell)> build_header;
};

// Passed through from the list piece to the tree, which reads them for cell heights.
struct ListSettings {
    bool self_sizing = true;
    double row_height = 0.0;  // the fixed row height when rows do not size themselves
    friend bool operator==(const ListSettings&, const ListSettings&) = default;
};

using FixedCellBuilder = std::function<ListCell(NodeId cell)>;

class ListModel {
public:
    ListSettings settings;
    std::function<std::uint64_t()> row_count;
    std::function<std::uint64_t(std::uint64_t row)> row_id;
    std::function<ListCell(std::uint64_t row, NodeId cell)> build_row;
    std::optional<RowReorder> reorder;
    std::optional<RowDelete> delete_rows;
    std::optional<RowSwipe> swipe;
    std::optional<RowSections> sections;
    EdgeInsets insets;
    FixedCellBuilder header;  // empty: no header
    FixedCellBuilder footer;
    FixedCellBuilder empty;   // shown while there are no rows
    bool report_visible_rows = false;
    bool report_reset = false;
};

// The fixed items a list may show around its rows, in visible order.
enum class FixedItem : std::uint8_t { TopSpacer = 0, Header = 1, EmptyState = 2, Footer = 3, BottomSpacer = 4 };

// Item ids of fixed items: this base plus the `FixedItem` value.
inline constexpr std::uint64_t fixed_item_id_base = 0x5DA75C0FF5E70001;
constexpr std::uint64_t fixed_item_id(FixedItem item) noexcept {
    return fixed_item_id_base + static_cast<std::uint64_t>(item);
}

// Whether the model makes a list show anything besides its rows, so that visible
// indexes and row indexes differ.
bool needs_visible_rows(const ListModel& model) noexcept;

}  // namespace yat::core
