// Invoking a piece operation: what a piece offers automation beyond events (the
// web view's "yat.webview.eval", for one), looked up by the node's kind and the
// operation's name in the thread's table (lookups.hpp). UI thread only.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "yat/base/keys.hpp"
#include "yat/core/automation/element_lookup.hpp"

namespace yat::core {

// Runs the operation registered for the node's kind with the step's arguments and
// the completion; false when the node is gone or its kind offers no such operation,
// and the completion is then dropped uncalled. Fails as `with_tree` does without a
// tree or inside another access.
bool invoke_piece_op(NodeId node, std::string_view name, std::span<const std::string> args,
                     PieceCompletion completion = {});

}  // namespace yat::core
