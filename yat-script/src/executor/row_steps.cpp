// Row, tree and undo steps: the structural edits a user makes on lists and trees,
// through the core's guarded list and outline operations. The guards decide, and
// their refusal texts become the replies. A row key the tree does not know is
// retryable (the model may still be loading); every refusal is final.

#include <fmt/core.h>

#include <memory>
#include <optional>
#include <string>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/core/list/list_operations.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/outline/outline_operations.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::script::executor {

namespace {

// The tree's model and the row a key names, or the step's failure.
struct OutlineRow {
    NodeId node;
    std::shared_ptr<core::OutlineModel> model;
    std::uint64_t row = 0;
};

Outcome<OutlineRow> outline_row(std::string_view op, std::string_view id, std::string_view key) {
    const Outcome<NodeId> node = resolve_element(id);
    if (!node) return std::unexpected(node.error());
    std::shared_ptr<core::OutlineModel> model = core::outline_model(*node);
    if (!model) return std::unexpected(final_failure(fmt::format("{} {}: no tree at this node", op, debug_quoted(id))));
    const std::optional<std::uint64_t> row = model->row_for_key ? model->row_for_key(key) : std::nullopt;
    if (!row)
        return std::unexpected(retryable(fmt::format("{} {}: no row {}", op, debug_quoted(id), debug_quoted(key))));
    return OutlineRow{*node, std::move(model), *row};
}

sp::Response run_undo(bool redo) {
    if (!core::try_invoke_undo(redo)) return final_failure("no undo stack installed");
    reactive::drain_effects();
    return sp::Response::success();
}

}  // namespace

sp::Response reorder(const sp::steps::Reorder& step) {
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    // The row it landed on is the list's business; only a refusal is reported.
    if (auto moved = core::reorder_list_row(*node, step.from, step.to); !moved)
        return final_failure(
            fmt::format("reorder {} {}->{}: {}", debug_quoted(step.id), step.from, step.to, moved.error()));
    reactive::drain_effects();
    return sp::Response::success();
}

sp::Response delete_row(const sp::steps::DeleteRow& step) {
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    if (auto deleted = core::delete_list_row(*node, step.row); !deleted)
        return final_failure(fmt::format("delete_row {} {}: {}", debug_quoted(step.id), step.row, deleted.error()));
    reactive::drain_effects();
    return sp::Response::success();
}

sp::Response swipe_row(const sp::steps::SwipeRow& step) {
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    std::uint8_t edge = 1;
    if (step.edge && *step.edge == "leading") edge = 0;
    else if (step.edge && *step.edge != "trailing")
        return final_failure(fmt::format("swipe_row {}: edge {} (leading|trailing)", debug_quoted(step.id),
                                         debug_quoted(*step.edge)));
    std::optional<std::string> expected_title = step.label;
    if (!expected_title && step.key) expected_title = localized_input_text(*step.key, std::nullopt);
    if (auto pressed = core::swipe_list_row(*node, step.row, edge, step.action, std::move(expected_title)); !pressed)
        return final_failure(fmt::format("swipe_row {} {}: {}", debug_quoted(step.id), step.row, pressed.error()));
    reactive::drain_effects();
    return sp::Response::success();
}

sp::Response expand(const sp::steps::Expand& step) {
    const Outcome<OutlineRow> found = outline_row("expand", step.id, step.row);
    if (!found) return found.error();
    // The event the native tree posts when the user expands or collapses the row.
    if (Outcome<void> posted = post_element_event(step.id, core::ev::OutlineExpanded{found->row, step.expanded});
        !posted)
        return posted.error();
    return sp::Response::success();
}

sp::Response tree_move(const sp::steps::TreeMove& step) {
    const Outcome<OutlineRow> found = outline_row("tree_move", step.id, step.row);
    if (!found) return found.error();
    core::OutlineMoveRequest request{.item = found->row, .parent = std::nullopt};
    if (step.parent) {
        const std::optional<std::uint64_t> parent =
            found->model->row_for_key ? found->model->row_for_key(*step.parent) : std::nullopt;
        if (!parent)
            return retryable(
                fmt::format("tree_move {}: no parent row {}", debug_quoted(step.id), debug_quoted(*step.parent)));
        request.parent = *parent;
    }
    // The position travels as a presence word and the index, unchanged: where an
    // absent index puts the row is the tree's choice.
    request.first = step.index ? 1 : 0;
    request.second = step.index.value_or(0);
    if (auto moved = core::outline_move(found->node, request); !moved)
        return final_failure(
            fmt::format("tree_move {} {}: {}", debug_quoted(step.id), debug_quoted(step.row), moved.error()));
    reactive::drain_effects();
    return sp::Response::success();
}

sp::Response undo() { return run_undo(false); }

sp::Response redo() { return run_undo(true); }

}  // namespace yat::script::executor
