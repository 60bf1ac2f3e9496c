/*
 * Keeps a table of operations by kind and name in a thread record, and finds elements and their
 * labels in the tree. A second registration of the same pair replaces the first.
 */
#include "yat/core/automation/element_lookup.hpp"

#include <algorithm>
#include <map>

#include "yat/base/guarded.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

namespace {

struct PieceOperations {
    // Ordered by (kind, name) with transparent look-ups.
    Guarded<std::map<std::pair<std::string, std::string>, PieceOperation, std::less<>>> table;
};

struct PieceOperationsTag;
using PieceOperationsRecord = ThreadRecord<PieceOperations, PieceOperationsTag>;

}  // namespace

void register_piece_operation(std::string kind, std::string name, PieceOperation operation) {
    // Declared outside the block so that a replaced operation is destroyed after the write borrow
    // ends; whatever it captured may run code of its own on destruction.
    PieceOperation previous;
    {
        auto table = PieceOperationsRecord::get().table.write();
        previous = std::exchange((*table)[{std::move(kind), std::move(name)}], std::move(operation));
    }
}

// Returns a copy, so the caller can run it without holding the table, or an empty operation when
// nothing matches. Both parts must match exactly.
PieceOperation piece_operation(std::string_view kind, std::string_view name) {
    auto table = PieceOperationsRecord::get().table.read();
    auto it = std::ranges::find_if(*table, [&](const auto& entry) {
        return entry.first.first == kind && entry.first.second == name;
    });
    return it == table->end() ? nullptr : it->second;
}

// Only the first text is used, and an empty list is a caller's error.
std::optional<NodeId> find_element(std::span<const std::string> texts) {
    if (texts.empty()) panic("find_element needs the element id");
    return with_tree([&](TreeHost& tree) { return tree.find_by_element_id(texts.front()); });
}

std::optional<std::string> node_label(NodeId node) {
    const bool secure = in_secure_entry(node);
    auto answer = try_with_tree([&](TreeHost& tree) -> std::optional<std::string> {
        if (auto record = tree.spec_snapshot(node); record && record->label && !record->label->empty())
            return record->label;
        // The order matters: a secure entry may still answer with its label, but never with the
        // text from the automation snapshot.
        if (secure) return std::nullopt;
        if (auto snapshot = tree.automation_snapshot(node); snapshot && !snapshot->text.empty()) return snapshot->text;
        return std::nullopt;
    });
    // The outer optional is empty when the tree could not be visited and the inner one when no
    // text was found; both become an empty answer.
    return answer.value_or(std::nullopt);
}

}  // namespace yat::core
