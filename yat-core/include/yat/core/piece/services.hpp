// The pieces library's services that descriptor modifiers call: toolbars, the
// search field, accessibility labels, tree rows, context menus and rounded
// backgrounds.
//
// The pieces library sits above the core, so the core keeps a table of these
// services per thread that the library fills by one explicit call at start-up
// (tests fill it with recorders). The values the view code hands to these
// modifiers are the library's own types; the core carries them type-tagged
// (`BoxedProps`) to the service, which knows them. Calling a modifier whose service
// is missing fails ("yat: piece services are not installed on this thread").
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

struct PieceServices {
    // Installs toolbar items (a fixed list or a source) for the innermost toolbar
    // scope's host.
    std::function<void(NodeId node, BoxedProps source)> install_toolbar;
    // Registers a search field on the window's toolbar.
    std::function<void(NodeId node, BoxedProps config)> add_search_field;
    // Sets the node's accessibility label, and keeps it current when it is dynamic.
    std::function<void(NodeId node, std::function<std::string()> label)> set_accessibility_label;
    // Decorates a row of a tree piece (element id, state effect, tweak mark).
    std::function<void(NodeId node, BoxedProps row)> decorate_tree_row;
    // Makes the menu the node's context-menu function; `wrapper` is the layout node
    // the piece was built in, which takes the in-window menu as its second child.
    std::function<void(NodeId wrapper, NodeId node, ContextMenuProvider menu)> attach_context_menu;
    // The container props of a background with this corner radius at a size, and
    // the size hook that resolves them again when the node's size moves.
    std::function<ContainerProps(double radius, double width, double height)> resolve_corner_radius;
    std::function<void(NodeId node, double radius)> register_background_hook;
};

// Replaces this thread's services.
void install_piece_services(PieceServices services);
// This thread's services; a Panic when none were installed.
std::shared_ptr<const PieceServices> piece_services();

}  // namespace yat::core
