// What the native and the emulated tree share: the piece's state, the row
// questions (children, sections, expansion), the move pair and the handlers.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/siphash.hpp"
#include "yat/core/outline/outline_model.hpp"
#include "yat/pieces/structure/tree_piece.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces::detail {

using TreeIdSet = std::unordered_set<std::uint64_t, RandomSipHasher>;

struct TreeCore {
    std::shared_ptr<TreeRows> rows;
    TreeOptions options;
    NodeId node;
    ScopeKey owner;
    // Native: the rows last pushed expanded (without a binding, the expansion
    // itself). Emulated: unused, the expansion signal holds it.
    Guarded<TreeIdSet> expanded;
    // Moves posted by the move pair, waiting for their event: the event carries
    // one of the request's two words, the queue gives back both.
    Guarded<std::deque<core::OutlineMoveRequest>> posted_moves;
    // Emulated only.
    std::optional<reactive::Signal<std::set<std::uint64_t>>> expansion;
};

bool tree_has_children(TreeCore& tree, std::uint64_t id);
bool tree_is_section(TreeCore& tree, std::uint64_t id);
// Adds the key to the bound expanded keys, or removes it; false (nothing written)
// when the binding already agrees.
bool write_bound_expansion(TreeCore& tree, const std::string& key, bool expanded);
// The keys hashed to row ids.
std::vector<std::uint64_t> tree_ids_of(const std::vector<std::string>& keys);
std::vector<std::string> tree_keys_of(TreeCore& tree, const std::vector<std::uint64_t>& ids);  // unknown dropped

// The model's shape, cell-less; each entry holds the core. The native tree adds
// its cells, labels and menus.
core::OutlineModel tree_outline_model(const std::shared_ptr<TreeCore>& tree,
                                      std::function<bool(std::uint64_t)> is_expanded);

// Attaches the selection and move handler to the node.
void attach_tree_handlers(const std::shared_ptr<TreeCore>& tree,
                          std::function<void(std::uint64_t id, bool expanded)> on_expansion);

NodeId build_emulated_tree(const NodeId& parent, const std::shared_ptr<TreeCore>& tree);

}  // namespace yat::pieces::detail
