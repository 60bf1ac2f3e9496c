// Context menus the framework draws itself (a piece's in-window menu) are
// never described to the toolkit; the tree only hands over the native view
// that shows the piece, with the piece's node, so that the toolkit reports the
// user's context requests on it (a right tap, the context key) to that node as
// the "yat:context-menu" custom event the in-window menu answers.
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
