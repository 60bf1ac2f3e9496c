// Outline models: the outline node's model and the row cells that host row content
// in the native tree view's containers, and the commands forwarded to that view.
#include <cmath>
#include <memory>
#include <utility>

#include "tree/tree.hpp"
#include "tree/core_services.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/outline/outline_driver.hpp"

namespace yat::core {

namespace {

// A width or height that differs from what was stored; a NaN on either side
// counts as different.
bool changed(const std::optional<double>& stored, double value) { return !stored || !(*stored == value); }

}  // namespace

void Tree::tree_configure(NodeId id, std::shared_ptr<OutlineModel> model) {
    const Node* n = node(id);
    if (!n || !model) return;
    // A new model starts with no cells; the old cells go now, content and node, so
    // nothing built for the old model keeps running unseen.
    if (auto it = outline_models_.find(id); it != outline_models_.end()) {
        OutlineEntry old = std::move(it->second);
        outline_models_.erase(it);
        for (auto& [container, cell] : old.cells) discard_row_cell(cell.cell, cell.content_scope);
    }
    outline_models_.emplace(id, OutlineEntry{model, {}});
    if (const Node* live = node(id); live && live->native_view)
        backend_->configure_outline(*live->native_view, std::make_shared<OutlineDriver>(build_outline_config(id, model)));
}

std::shared_ptr<OutlineModel> Tree::tree_model(NodeId id) {
    auto it = outline_models_.find(id);
    return it != outline_models_.end() ? it->second.model : nullptr;
}

BoundCell Tree::tree_bind_cell(NodeId id, std::uint64_t container, NativeHandle view) {
    auto it = outline_models_.find(id);
    if (it == outline_models_.end()) return {};
    if (auto found = it->second.cells.find(container); found != it->second.cells.end()) {
        restore_element_ids(found->second.cell);
        return {found->second.content, found->second.cell};
    }
    // A new cell: parentless, shown in the container, its content centred.
    const NodeId cell = create_node("yat.list_cell", PropsRef(), std::make_shared<CenterLayout>(), LayoutParams{},
                                    false, true, services::create_child_scope());
    nodes_.at(cell).native_view = view;
    return {nullptr, cell};
}

void Tree::tree_register_cell(NodeId id, std::uint64_t container, NodeId cell, ScopeKey content_scope,
                              std::shared_ptr<CellContent> content) {
    auto it = outline_models_.find(id);
    if (it == outline_models_.end()) {
        // The outline went while the row was built: nothing will ever show the cell.
        discard_row_cell(cell, content_scope);
        return;
    }
    OutlineEntry::Cell fresh;
    fresh.cell = cell;
    fresh.content_scope = content_scope;
    fresh.content = std::move(content);
    auto [at, inserted] = it->second.cells.try_emplace(container, std::move(fresh));
    if (inserted) return;
    // A cell recorded under the container before goes as a removed cell does, so its
    // content stops running instead of living on unowned.
    OutlineEntry::Cell old = std::exchange(at->second, std::move(fresh));
    discard_replaced_cell(old.cell, old.content_scope, cell, content_scope);
}

void Tree::tree_layout_cell(NodeId id, std::uint64_t container) {
    if (const OutlineEntry::Cell* cell = outline_cell(id, container))
        outline_cell_layout(id, container, row_cell_width(id, cell->given_width));
}

void Tree::tree_set_cell_width(NodeId id, std::uint64_t container, double width) {
    if (OutlineEntry::Cell* cell = outline_cell(id, container)) cell->given_width = width;
    outline_cell_layout(id, container, width);
}

void Tree::tree_set_cell_size(NodeId id, std::uint64_t container, double width, double height) {
    if (OutlineEntry::Cell* cell = outline_cell(id, container)) {
        if (changed(cell->given_height, height)) {
            cell->given_height = height;
            invalidate_measure_subtree(cell->cell);
        }
        cell->given_width = width;
    }
    outline_cell_layout(id, container, width);
}

double Tree::tree_cell_height(NodeId id, std::uint64_t container) {
    const OutlineEntry::Cell* cell = outline_cell(id, container);
    return cell && cell->height ? *cell->height : 0.0;
}

void Tree::tree_release_cell(NodeId id, std::uint64_t container) {
    if (const OutlineEntry::Cell* cell = outline_cell(id, container)) withdraw_element_ids(cell->cell);
}

void Tree::tree_reload(NodeId id) { send_outline_command(id, {OutlineCommand::Reload{}}); }

void Tree::tree_set_expanded(NodeId id, std::uint64_t row_key, bool expanded) {
    send_outline_command(id, {OutlineCommand::SetExpanded{row_key, expanded}});
}

void Tree::tree_set_selection(NodeId id, std::vector<std::uint64_t> row_keys) {
    send_outline_command(id, {OutlineCommand::SetSelection{std::move(row_keys)}});
}

void Tree::tree_reveal_row(NodeId id, std::uint64_t row_key) {
    send_outline_command(id, {OutlineCommand::Reveal{row_key}});
}

// ---- Shared steps -----------------------------------------------------------------------

OutlineEntry::Cell* Tree::outline_cell(NodeId outline, std::uint64_t container) {
    auto it = outline_models_.find(outline);
    if (it == outline_models_.end()) return nullptr;
    auto found = it->second.cells.find(container);
    return found != it->second.cells.end() ? &found->second : nullptr;
}

void Tree::outline_cell_layout(NodeId outline, std::uint64_t container, double width) {
    OutlineEntry::Cell* cell = outline_cell(outline, container);
    if (!cell) return;
    const NodeId cell_node = cell->cell;
    if (!node(cell_node)) return;
    if (changed(cell->laid_out_width, width)) {
        invalidate_measure_subtree(cell_node);
        cell->laid_out_width = width;
    }
    double height = 0.0;
    if (cell->given_height) {
        height = *cell->given_height;
    } else {
        const OutlineModel& model = *outline_models_.at(outline).model;
        if (model.self_sizing) {
            height = measure_node(cell_node, Proposal{width, std::nullopt}).height;
            // Measuring runs the content's layouts, which may change the tables.
            cell = outline_cell(outline, container);
            if (!cell) return;
        } else {
            height = model.row_height;
        }
    }
    cell->height = height;
    arrange_node(cell_node, Rect{0.0, 0.0, width, height}, Point{}, true);
    if (Node* n = node(cell_node)) n->measure_invalid = false;
}

void Tree::send_outline_command(NodeId outline, OutlineCommand command) {
    if (!outline_models_.contains(outline)) return;
    const Node* n = node(outline);
    if (!n || !n->native_view) return;
    backend_->update_native(*n->native_view, n->kind, BoxedProps::make(std::move(command)), std::nullopt);
}

}  // namespace yat::core
