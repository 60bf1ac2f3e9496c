// Context requests for the menus pieces draw in the window: the tree hands
// over the element that shows such a piece, and a right tap or the context key
// on it reaches the piece's node as the "yat:context-menu" custom event, with
// the point in the element and in the window ("x,y,wx,wy"). Elements with a
// native context menu keep the platform's own; a view with a menu provider
// shows the provider's entries in a platform menu. UI thread only.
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
