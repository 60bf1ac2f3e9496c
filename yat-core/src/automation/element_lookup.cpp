/*
 * Finds the operation registered for a node's kind and starts it.
 */
#include "yat/core/automation/piece_operations.hpp"

#include <utility>

#include "yat/core/automation/element_lookup.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

// False means nothing was started and the completion was not passed on. True says only that the
// operation was called, not how it ended.
bool invoke_piece_op(NodeId node, std::string_view name, std::span<const std::string> args,
                     PieceCompletion completion) {
    const auto kind = with_tree([&](TreeHost& tree) { return tree.kind(node); });
    if (!kind) return false;
    auto operation = piece_operation(*kind, name);  // a copy: the table is free while it runs
    if (!operation) return false;
    (*operation)(node, args, std::move(completion));
    return true;
}

}  // namespace yat::core
