/*
 * Builds a pane or a single piece inside a toolbar scope of `owner` in the current window. The
 * guard is made first and lives until the build returns, so the builder's call and the nodes it
 * leads to both fall within the scope.
 */
#include "yat/pieces/containers/scoped_pane.hpp"

#include <utility>

#include "yat/core/piece/descriptor.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/windows/windows.hpp"

namespace yat::pieces {

namespace {

constexpr std::uint8_t single_piece_placement = 3;

NodeId build_expanded(core::BoxedPiece piece, NodeId parent) {
    return core::build_decorated(core::PieceDescriptor(std::move(piece)).push_flex(core::FlexAxis::both), parent);
}

}  // namespace

NodeId build_scoped_pane(NodeId owner, std::uint8_t placement, const PaneBuilder& builder, NodeId parent) {
    core::ToolbarScopeGuard scope(owner, core::current_window(), nullptr, placement);
    return build_expanded((*builder)(), parent);
}

// Adds no flex, unlike the other two, which let the piece grow on both axes.
NodeId build_scoped_pane_plain(NodeId owner, std::uint8_t placement, NodeId parent, const PaneBuilder& builder) {
    core::ToolbarScopeGuard scope(owner, core::current_window(), nullptr, placement);
    return core::build_boxed_piece((*builder)(), parent);
}

// The piece already exists when the scope opens, so only its build runs inside.
NodeId build_scoped_piece(NodeId owner, core::BoxedPiece piece, NodeId parent) {
    core::ToolbarScopeGuard scope(owner, core::current_window(), nullptr, single_piece_placement);
    return build_expanded(std::move(piece), parent);
}

}  // namespace yat::pieces
