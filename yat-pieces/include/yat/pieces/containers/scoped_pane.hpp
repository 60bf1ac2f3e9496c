// Panes built inside a toolbar scope: every toolbar a pane's pieces install while
// it builds belongs to the pane's node and placement, not to an enclosing scope.
//
// The scope is the caller's node with the window current at the call as its owner;
// it lasts exactly as long as the build and is popped also when the build fails.
// The navigation split view builds its content panes with placement 2; a single
// piece built in a scope of its own gets placement 3.
//
//     build_scoped_pane(split_node, 2, [=] { return detail_page(); }, column);
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "yat/core/piece/piece.hpp"

namespace yat::pieces {

using PaneBuilder = std::shared_ptr<const std::function<core::BoxedPiece()>>;

// The builder's piece, expanded on both axes, under `parent`.
NodeId build_scoped_pane(NodeId owner, std::uint8_t placement, const PaneBuilder& builder, NodeId parent);
// The builder's piece as it is, under `parent`.
NodeId build_scoped_pane_plain(NodeId owner, std::uint8_t placement, NodeId parent, const PaneBuilder& builder);
// `piece`, expanded on both axes, under `parent`, with placement 3.
NodeId build_scoped_piece(NodeId owner, core::BoxedPiece piece, NodeId parent);

}  // namespace yat::pieces
