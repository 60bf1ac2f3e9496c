// A piece's context menu (its menu function, which the tree keeps) is never
// described to the toolkit ahead; the tree only hands over the native view
// that shows the piece, with the piece's node, so that the toolkit answers the
// user's context requests on it (a right tap, the context key): with a menu of
// its own built from the node's menu function when it can ask the tree, or else
// by the "yat:context-menu" custom event to that node, which the piece's
// in-window menu answers.
//
// Process-wide: set once by a toolkit that reports context requests, before
// its tree runs; none means nothing is handed over.
#pragma once

#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

using PieceMenuHandOver = void (*)(NativeHandle view, NodeId node);
void set_piece_menu_hand_over(PieceMenuHandOver hand_over) noexcept;
PieceMenuHandOver piece_menu_hand_over() noexcept;

}  // namespace yat::core
