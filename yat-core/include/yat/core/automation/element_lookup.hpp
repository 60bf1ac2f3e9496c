// Small per-thread registries and the two tree look-ups made for automation.
//
// - Piece operations: what an automation step may invoke on a node of a kind,
//   registered by (piece kind, operation name).
// - Window nodes: for each node, the window root it was registered for.
// - Image releases that wait until the tree is free.
// UI thread only.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/base/keys.hpp"

namespace yat::core {

// How an operation that answers later reports: a result text, or a failure text.
// One-shot; an operation may call it during its own call or in a later turn of the
// UI thread, or drop it uncalled.
using PieceCompletion = std::move_only_function<void(std::expected<std::string, std::string>)>;
// Called with the node, the step's arguments and the completion.
using PieceOperation =
    std::shared_ptr<const std::function<void(NodeId, std::span<const std::string>, PieceCompletion)>>;

// Replaces an operation registered for the pair before.
void register_piece_operation(std::string kind, std::string name, PieceOperation operation);
// The operation registered for exactly this pair; null when none.
PieceOperation piece_operation(std::string_view kind, std::string_view name);

// Drops the node's earlier entries, then records it for the window.
void register_window_node(NodeId node, NodeId window_root);
// The node last registered for the window.
std::optional<NodeId> window_node(NodeId window_root);
void remove_window_node(NodeId node);

void queue_image_release(std::uint64_t image);
// The queued handles, taken.
std::vector<std::uint64_t> take_image_releases();

// The node whose element id is the first text. Panics on an empty list, and as
// `with_tree` does without a tree.
std::optional<NodeId> find_element(std::span<const std::string> texts);
// A node's name for the action recorder: its accessibility label, else its text;
// none while the tree is busy or missing. A secure text field is named by its
// label only: its text is the secret typed into it.
std::optional<std::string> node_label(NodeId node);

}  // namespace yat::core
