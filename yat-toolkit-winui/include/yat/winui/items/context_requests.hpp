// Context requests for the menus of pieces: the tree hands over the element
// that shows such a piece, and a right tap or the context key on it shows the
// entries of the piece's menu function (which the tree keeps) in a platform
// menu where it was asked for: at the pointer, or at the element's corner for
// the context key. So every menu of the window is worked by the same keys and
// drawn in the same look. Without a free tree to ask, the request reaches the
// piece's node as the "yat:context-menu" custom event its in-window menu
// answers, with the point in the element and in the window ("x,y,wx,wy").
// Elements with a native context menu keep the platform's own; a view with a
// menu provider shows the provider's entries in a platform menu below it.
// UI thread only.
#pragma once

#include <cstdint>

#include "yat/core/tree/tree_types.hpp"

namespace yat::winui {

// Installed as the tree's hand-over when the backend takes its event sink.
void hand_over_piece_menu(core::NativeHandle view, NodeId node);
// A view whose context menu a provider builds at the pointer: the platform
// shows the entries the provider answers, replacing an earlier provider.
void winui_set_context_menu_provider(core::NativeHandle view, NodeId node, core::ContextMenuProvider provider);
// Forgets a released view's provider.
void forget_context_menu_provider(core::NativeHandle view);

namespace callbacks {
// The shim's report of a context request on a handed-over element.
void on_context_request(std::uint64_t node, double x, double y, double window_x, double window_y) noexcept;
}  // namespace callbacks

}  // namespace yat::winui
