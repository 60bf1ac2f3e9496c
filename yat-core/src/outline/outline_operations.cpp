/*
 * Forwards outline calls on a node to the tree host, which is reached through with_tree for the
 * length of one call. The move is the exception: it fetches the node's model and asks that model
 * directly, in the order movable, guard, apply.
 */
#include "yat/core/outline/outline_operations.hpp"

#include <utility>

#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

void outline_configure(NodeId node, OutlineModel model) {
    auto shared = std::make_shared<OutlineModel>(std::move(model));
    with_tree([&](TreeHost& tree) { tree.tree_configure(node, std::move(shared)); });
}

std::shared_ptr<OutlineModel> outline_model(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.tree_model(node); });
}

void outline_reload(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.tree_reload(node); });
}

void outline_reveal_row(NodeId node, std::uint64_t row_key) {
    with_tree([&](TreeHost& tree) { tree.tree_reveal_row(node, row_key); });
}

void outline_set_expanded(NodeId node, std::uint64_t row_key, bool expanded) {
    with_tree([&](TreeHost& tree) { tree.tree_set_expanded(node, row_key, expanded); });
}

void outline_set_selection(NodeId node, std::vector<std::uint64_t> row_keys) {
    with_tree([&](TreeHost& tree) { tree.tree_set_selection(node, std::move(row_keys)); });
}

std::expected<void, std::string> outline_move(NodeId node, const OutlineMoveRequest& request) {
    // This local shared pointer keeps the model alive through the guard and the apply, even if one
    // of them makes the tree drop it. Both run outside with_tree.
    const std::shared_ptr<OutlineModel> model = outline_model(node);
    if (!model) return std::unexpected("no tree at this node");
    if (!model->movable()) return std::unexpected("tree is not movable");
    // True from the guard means the move is denied.
    if (model->move_guard(request)) return std::unexpected("move denied by the guard");
    // The move's own refusal flag is the outline piece's business: it posts nothing
    // when it refuses, and the guard above already had its say.
    (void)model->move_apply(request);
    // Success says that the checks passed, not that a row moved.
    return {};
}

}  // namespace yat::core
