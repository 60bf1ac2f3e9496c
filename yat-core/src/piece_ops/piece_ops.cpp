/*
 * Keeps a per-thread table of operations keyed by piece kind and name, and runs one against a tree
 * node. An invocation reads the node's kind from the tree, looks the operation up under that kind,
 * and calls it once both the tree access and the table borrow have ended.
 */
#include "yat/core/piece_ops.hpp"

#include <map>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/with_tree.hpp"

namespace yat::core {

namespace {

struct PieceOpRegistry {
    // (kind, name), both compared byte for byte.
    Guarded<std::map<std::pair<std::string, std::string>, PieceOperation, std::less<>>> operations;
};

using PieceOpRecord = ThreadRecord<PieceOpRegistry>;

}  // namespace

PieceOperation register_piece_operation(std::string kind, std::string name, PieceOperation operation) {
    auto operations = PieceOpRecord::get().operations.write();
    // Indexing creates a null entry for a new key, so a first registration returns null and a
    // repeated one returns the operation it replaced.
    return std::exchange((*operations)[{std::move(kind), std::move(name)}], std::move(operation));
}

PieceOperation piece_operation(std::string_view kind, std::string_view name) {
    auto operations = PieceOpRecord::get().operations.read();
    for (const auto& [key, operation] : *operations)
        if (key.first == kind && key.second == name) return operation;
    return nullptr;
}

bool invoke_piece_op(NodeId node, std::string_view name, std::uint64_t a, std::uint64_t b, PieceOpReply reply) {
    const auto kind = with_tree([&](TreeHost& tree) { return tree.kind(node); });
    if (!kind) return false;
    auto operation = piece_operation(*kind, name);
    // On either false return nothing has run and the reply has not been used here.
    if (!operation) return false;
    (*operation)(node, a, b, std::move(reply));
    return true;
}

}  // namespace yat::core
