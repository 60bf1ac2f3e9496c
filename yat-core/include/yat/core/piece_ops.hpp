// Piece operations: what a piece offers automation beyond events (the web view's
// "yat.webview.eval", for one), registered per thread under the piece's node kind
// and an operation name. The table is a per-thread record of its own, beside the
// core runtime, created empty on first use. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "yat/base/keys.hpp"

namespace yat::core {

// Called once by the operation when it has its answer.
using PieceOpReply = std::move_only_function<void(std::string)>;
using PieceOperation =
    std::shared_ptr<const std::function<void(NodeId node, std::uint64_t a, std::uint64_t b, PieceOpReply reply)>>;

// Answers the operation it replaced.
PieceOperation register_piece_operation(std::string kind, std::string name, PieceOperation operation);
PieceOperation piece_operation(std::string_view kind, std::string_view name);

// Runs the operation registered for the node's kind; false (the reply released
// uncalled) when the node is gone or its kind offers no such operation. Fails as
// `with_tree` does without a tree or inside another access.
bool invoke_piece_op(NodeId node, std::string_view name, std::uint64_t a, std::uint64_t b, PieceOpReply reply);

}  // namespace yat::core
