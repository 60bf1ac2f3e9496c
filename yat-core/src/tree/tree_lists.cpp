// List models: the meeting point of a native, virtualised list and the tree.
//
// The native list realises a few row containers and asks for each to show one
// visible row; the tree keeps, per list node, the cell realised in each container
// (a parentless "yat.list_cell" node whose native view is the container), lays
// those cells out at the width the list gives, and forwards reloads, row changes,
// selection, reveals and height changes to the native list.
#include <algorithm>
#include <cmath>

#include "tree/core_services.hpp"
#include "tree/tree.hpp"
#include "yat/core/layout/cell_and_scroll_layouts.hpp"
#include "yat/core/list/list_adapter.hpp"
#include "yat/core/list/list_model.hpp"
#include "yat/core/list/list_update.hpp"
#include "yat/core/list/visible_rows.hpp"

namespace yat::core {

namespace {

// A native list hears of a height only when it moved by more than this.
constexpr double height_tolerance = 0.25;

// Data rows get side margins and, rows only, a minimum height on a native list.
constexpr double row_margin = 12.0;
constexpr double row_min_height = 40.0;

bool moved(std::optional<double> before, double now) { return before && std::fabs(*before - now) > height_tolerance; }

// How a cell finds its height.
struct HeightPlan {
    std::optional<double> fixed;  // not measured
    double floor = 0.0;           // NaN: no floor
};

}  // namespace

// ---- Model and configuration ------------------------------------------------------------

void Tree::list_configure(NodeId list, std::shared_ptr<ListModel> model) {
    const Node* n = node(list);
    if (!n || !model) return;
    std::shared_ptr<VisibleRows> rows = needs_visible_rows(*model) ? create_visible_rows(list, model) : nullptr;

    // Configuring again starts from no cells: the old ones end as a removed cell
    // does, so no content outlives its entry.
    if (auto it = list_models_.find(list); it != list_models_.end()) {
        ListEntry old = std::move(it->second);
        list_models_.erase(it);
        for (auto& [container, cell] : old.cells) discard_row_cell(cell.cell, cell.content_scope);
    }
    list_models_[list] = ListEntry{model, {}, rows, true};

    auto config = std::make_shared<ListAdapter>(build_list_adapter(list, model, rows));
    if (const Node* live = node(list); live && live->native_view) backend_->configure_list(*live->native_view, config);
}

std::shared_ptr<ListModel> Tree::list_model(NodeId list) {
    auto it = list_models_.find(list);
    return it != list_models_.end() ? it->second.model : nullptr;
}

// ---- Cells ------------------------------------------------------------------------------------

ListEntry::Cell* Tree::list_cell(NodeId list, std::uint64_t container) {
    auto it = list_models_.find(list);
    if (it == list_models_.end()) return nullptr;
    auto found = it->second.cells.find(container);
    return found != it->second.cells.end() ? &found->second : nullptr;
}

double Tree::row_cell_width(NodeId owner, std::optional<double> given) {
    if (given) return *given;
    if (const Node* n = node(owner); n && n->frame) return n->frame->width;
    return main_window().width;
}

BoundCell Tree::list_bind_cell(NodeId list, std::uint64_t container, NativeHandle view, CellKind kind,
                               std::uint64_t row_id) {
    auto it = list_models_.find(list);
    if (it != list_models_.end()) {
        auto& cells = it->second.cells;
        if (auto found = cells.find(container); found != cells.end()) {
            ListEntry::Cell& cell = found->second;
            // Rows and section headers each form a class of their own, and special
            // rows never share content: a cell is reused for its own kind only.
            if (cell.kind == kind) {
                cell.in_use = true;
                cell.row_id = row_id;
                if (!cell.detached) restore_element_ids(cell.cell);
                return {cell.content, cell.cell};
            }
            ListEntry::Cell old = std::move(cell);
            cells.erase(found);
            discard_row_cell(old.cell, old.content_scope);
        }
    }

    const Node* n = node(list);
    const bool native = n && n->native_view;
    it = list_models_.find(list);
    const EdgeInsets insets = it != list_models_.end() ? it->second.model->insets : EdgeInsets{};
    const double margin = native && (kind == CellKind::Row || kind == CellKind::SectionHeader) ? row_margin : 0.0;
    const double min_height = native && kind == CellKind::Row ? row_min_height : 0.0;
    auto layout = std::make_shared<ListCellLayout>(0.0, margin + insets.leading, 0.0, margin + insets.trailing,
                                                   min_height);
    const NodeId cell =
        create_node("yat.list_cell", PropsRef(), std::move(layout), LayoutParams{}, false, true,
                    services::create_child_scope());
    node(cell)->native_view = view;
    return {nullptr, cell};
}

void Tree::list_register_cell(NodeId list, std::uint64_t container, NodeId cell, ScopeKey content_scope,
                              std::shared_ptr<CellContent> content, CellKind kind, std::uint64_t row_id) {
    auto it = list_models_.find(list);
    if (it == list_models_.end()) {
        // No list owns the cell: it ends now rather than live on unowned.
        discard_row_cell(cell, content_scope);
        return;
    }
    ListEntry::Cell fresh{std::nullopt, std::nullopt, std::nullopt, cell, content_scope, std::move(content),
                          row_id,       true,         false,        kind};
    auto [at, inserted] = it->second.cells.try_emplace(container, std::move(fresh));
    if (inserted) return;
    ListEntry::Cell old = std::exchange(at->second, std::move(fresh));
    discard_replaced_cell(old.cell, old.content_scope, cell, content_scope);
}

void Tree::list_layout_cell(NodeId list, std::uint64_t container) {
    if (const ListEntry::Cell* cell = list_cell(list, container))
        list_cell_layout(list, container, row_cell_width(list, cell->given_width));
}

void Tree::list_set_cell_width(NodeId list, std::uint64_t container, double width) {
    if (ListEntry::Cell* cell = list_cell(list, container)) cell->given_width = width;
    list_cell_layout(list, container, width);
}

double Tree::list_cell_height(NodeId list, std::uint64_t container) {
    const ListEntry::Cell* cell = list_cell(list, container);
    return cell && cell->in_use ? cell->height.value_or(0.0) : 0.0;
}

std::vector<std::uint64_t> Tree::list_cell_handles(NodeId list) {
    std::vector<std::uint64_t> out;
    if (auto it = list_models_.find(list); it != list_models_.end())
        for (const auto& [container, cell] : it->second.cells)
            if (cell.in_use) out.push_back(container);
    return out;
}

void Tree::list_release_cell(NodeId list, std::uint64_t container) {
    ListEntry::Cell* cell = list_cell(list, container);
    if (!cell) return;
    cell->in_use = false;
    cell->height.reset();
    // Off-screen content must not answer element-id lookups.
    withdraw_element_ids(cell->cell);
}

void Tree::list_detach_cell(NodeId list, std::uint64_t container) {
    ListEntry::Cell* cell = list_cell(list, container);
    if (!cell) return;
    cell->detached = true;
    withdraw_element_ids(cell->cell);
}

void Tree::list_remove_cell(NodeId list, std::uint64_t container) {
    auto it = list_models_.find(list);
    if (it == list_models_.end()) return;
    auto found = it->second.cells.find(container);
    if (found == it->second.cells.end()) return;
    ListEntry::Cell old = std::move(found->second);
    it->second.cells.erase(found);
    // The list let the container go: the content ends without leaving it.
    if (Node* n = node(old.cell)) n->native_view.reset();
    discard_row_cell(old.cell, old.content_scope);
}

std::vector<LiveCell> Tree::list_live_cells(NodeId list) {
    std::vector<LiveCell> out;
    if (auto it = list_models_.find(list); it != list_models_.end())
        for (const auto& [container, cell] : it->second.cells)
            if (cell.in_use) out.push_back({cell.content, container, cell.row_id, cell.kind});
    return out;
}

// ---- The cell layout rule -----------------------------------------------------------------

void Tree::list_cell_layout(NodeId list, std::uint64_t container, double width) {
    auto it = list_models_.find(list);
    if (it == list_models_.end() || it->second.cells.empty()) return;
    auto found = it->second.cells.find(container);
    if (found == it->second.cells.end() || !found->second.in_use) return;
    const ListModel& model = *it->second.model;
    ListEntry::Cell& cell = found->second;
    const NodeId cell_node = cell.cell;
    const CellKind kind = cell.kind;
    const bool width_changed = !cell.laid_out_width || *cell.laid_out_width != width;

    // The height of an in-use cell of a kind; none when there is none or it has no
    // height yet.
    auto height_of = [&](CellKind of) -> std::optional<double> {
        for (const auto& [handle, other] : it->second.cells)
            if (other.in_use && other.kind == of && other.height) return other.height;
        return std::nullopt;
    };

    HeightPlan plan{std::nullopt, std::nan("")};
    switch (kind) {
    case CellKind::Row:
        if (!model.settings.self_sizing) plan.fixed = model.settings.row_height;
        break;
    case CellKind::TopSpacer: plan.fixed = model.insets.top; break;
    case CellKind::BottomSpacer: plan.fixed = model.insets.bottom; break;
    case CellKind::Placeholder: {
        // The placeholder fills what the list's height leaves after the insets,
        // the header and the footer; without their heights it has no floor yet.
        const Node* n = node(list);
        const double list_height = n && n->frame ? n->frame->height : 0.0;
        const std::optional<double> header = model.header ? height_of(CellKind::Header) : std::optional(0.0);
        const std::optional<double> footer = model.footer ? height_of(CellKind::Footer) : std::optional(0.0);
        if (header && footer)
            plan.floor = std::fmax(0.0, list_height - model.insets.top - model.insets.bottom - *header - *footer);
        break;
    }
    default: break;  // headers, footers and section headers are measured
    }

    if (width_changed) {
        invalidate_measure_subtree(cell_node);
        cell.laid_out_width = width;
    }
    const std::optional<double> before = cell.height;
    double height = 0.0;
    if (plan.fixed) {
        height = *plan.fixed;
    } else {
        height = measure_node(cell_node, Proposal{width, std::nullopt}).height;
        if (!std::isnan(plan.floor)) height = std::fmax(height, plan.floor);
    }

    // Measuring ran layout objects; look the cell up again before writing.
    ListEntry::Cell* live = nullptr;
    if (auto again = list_models_.find(list); again != list_models_.end())
        if (auto c = again->second.cells.find(container); c != again->second.cells.end()) live = &c->second;
    if (!live) return;
    live->height = height;
    if (moved(before, height)) send_list_command(list, list_command::RowHeightChanged{container, height});

    // The native list places the container; the cell only lays out its content.
    arrange_node(cell_node, Rect{0.0, 0.0, width, height}, Point{}, true);
    if (Node* c = node(cell_node)) c->measure_invalid = false;

    if ((kind == CellKind::Header || kind == CellKind::Footer) && (!before || moved(before, height))) {
        auto entry = list_models_.find(list);
        if (entry == list_models_.end()) return;
        for (const auto& [handle, other] : entry->second.cells) {
            if (!other.in_use || other.kind != CellKind::Placeholder) continue;
            const std::uint64_t placeholder = handle;
            const double at = other.laid_out_width.value_or(width);
            list_cell_layout(list, placeholder, at);
            break;
        }
    }
}

// ---- Rows, selection and scrolling ----------------------------------------------------------

void Tree::send_list_command(NodeId list, ListCommand command) {
    const Node* n = node(list);
    if (n && n->native_view)
        backend_->update_native(*n->native_view, "yat.list", BoxedProps::make(std::move(command)), std::nullopt);
}

void Tree::reveal_list_position(NodeId list, std::optional<std::uint64_t> position, std::uint8_t alignment,
                                bool animated) {
    const Node* n = node(list);
    if (!n || !n->native_view) return;
    backend_->reveal_list_row(*n->native_view,
                              ListRevealRequest{position, alignment, animated && !services::reduced_motion_active()});
}

namespace {

// After a reload or applied changes: a list that goes from rows to none scrolls
// to its placeholder, once.
void check_empty(Tree& tree, NodeId list, ListEntry& entry) {
    if (!entry.model->empty) {
        entry.empty = false;
        return;
    }
    const std::uint64_t count = entry.model->row_count();
    const bool was_empty = std::exchange(entry.empty, count == 0);
    if (count != 0 || was_empty || !entry.rows) return;
    if (auto position = fixed_item_index(*entry.rows, FixedItem::EmptyState))
        tree.reveal_list_position(list, position, 0, false);
}

}  // namespace

void Tree::list_reload(NodeId list) {
    auto it = list_models_.find(list);
    if (it != list_models_.end() && it->second.rows) it->second.rows->dirty = true;
    send_list_command(list, list_command::Reload{});
    if (it = list_models_.find(list); it != list_models_.end()) check_empty(*this, list, it->second);
}

void Tree::list_apply(NodeId list, std::vector<RowChange> changes) {
    auto it = list_models_.find(list);
    if (it == list_models_.end()) return;
    if (const auto& rows = it->second.rows) {
        const ListModel& model = *it->second.model;
        if (model.sections || model.empty) {
            list_reload(list);
            return;
        }
        // Model positions become visible ones past the special rows before row 0.
        const std::uint64_t shift = first_row_index(*rows);
        for (RowChange& change : changes) {
            change.position += shift;
            if (change.tag == list_change::move_item) change.second += shift;
        }
    }
    list_apply_rows(list, std::move(changes));
}

void Tree::list_apply_rows(NodeId list, std::vector<RowChange> changes) {
    auto it = list_models_.find(list);
    if (it != list_models_.end() && it->second.rows) it->second.rows->dirty = true;
    send_list_command(list, list_command::ApplyChanges{std::move(changes)});
    if (it = list_models_.find(list); it != list_models_.end()) check_empty(*this, list, it->second);
}

void Tree::list_reveal_row(NodeId list, std::optional<std::uint64_t> row, std::uint8_t alignment, bool animated) {
    auto it = list_models_.find(list);
    if (it == list_models_.end()) return;
    const std::shared_ptr<ListModel> model = it->second.model;
    const std::shared_ptr<VisibleRows> rows = it->second.rows;
    const std::uint64_t count = model->row_count();
    if (count == 0) return;
    if (!row) {
        reveal_list_position(list, std::nullopt, alignment, animated);
        return;
    }
    std::uint64_t position = std::min(*row, count - 1);
    if (rows)
        if (auto visible = visible_index_of_row(*rows, position)) position = *visible;
    reveal_list_position(list, position, alignment, animated);
}

void Tree::list_set_selection(NodeId list, std::vector<std::uint64_t> rows) {
    if (auto it = list_models_.find(list); it != list_models_.end() && it->second.rows) {
        const std::shared_ptr<VisibleRows> visible = it->second.rows;
        std::vector<std::uint64_t> positions;
        positions.reserve(rows.size());
        for (std::uint64_t row : rows)
            if (auto position = visible_index_of_row(*visible, row)) positions.push_back(*position);
        rows = std::move(positions);
    }
    send_list_command(list, list_command::SetSelection{std::move(rows)});
}

void Tree::list_set_mode(NodeId list, bool flag) { send_list_command(list, list_command::SetMode{flag}); }

std::optional<std::uint64_t> Tree::list_cell_position(const ListEntry& entry, const ListEntry::Cell& cell) {
    const ListModel& model = *entry.model;
    switch (cell.kind) {
    case CellKind::Row: {
        const std::uint64_t count = model.row_count();
        for (std::uint64_t row = 0; row < count; ++row) {
            if (model.row_id(row) != cell.row_id) continue;
            return entry.rows ? visible_index_of_row(*entry.rows, row) : std::optional(row);
        }
        return std::nullopt;
    }
    case CellKind::SectionHeader: {
        if (!entry.rows) return std::nullopt;
        const std::uint64_t count = visible_count(*entry.rows);
        for (std::uint64_t v = 0; v < count; ++v)
            if (section_id_at(*entry.rows, v) == cell.row_id) return v;
        return std::nullopt;
    }
    default:
        if (!entry.rows) return std::nullopt;
        return fixed_item_index(*entry.rows, static_cast<FixedItem>(cell.kind));
    }
}

}  // namespace yat::core
