// The core's entry points for outline nodes: each takes the thread's tree for one
// outline operation, gives it back and flushes (so they fail as every tree access
// does: no tree installed, or the tree already in use). `outline_move` asks the
// model's guard before moving and answers a refusal text instead of failing.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/outline/outline_model.hpp"

namespace yat::core {

void outline_configure(NodeId node, OutlineModel model);
// The node's model, shared with the caller; none when the node is no outline.
std::shared_ptr<OutlineModel> outline_model(NodeId node);
void outline_reload(NodeId node);
void outline_reveal_row(NodeId node, std::uint64_t row_key);
void outline_set_expanded(NodeId node, std::uint64_t row_key, bool expanded);
void outline_set_selection(NodeId node, std::vector<std::uint64_t> row_keys);

// Success when the move was carried out; otherwise why not: "no tree at this
// node", "tree is not movable" or "move denied by the guard".
[[nodiscard]] std::expected<void, std::string> outline_move(NodeId node, const OutlineMoveRequest& request);

}  // namespace yat::core
