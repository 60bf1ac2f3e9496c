// The builders pieces create their nodes with: create a node owned by the current
// owner scope, attach it as the parent's last child, and answer it.
//
// Each step is one tree access followed by the flush (events that arrived while the
// tree was busy are dispatched, deferred callbacks run), so a node's creation and
// its attachment are two accesses. They fail as `with_tree` does, with "yat: no
// tree installed on this thread" when the thread has none.
#pragma once

#include <memory>
#include <string_view>

#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

// A "yat.layout" node: no props, no native view, the caller's layout object.
NodeId append_layout_child(const NodeId& parent, std::shared_ptr<Layout> layout, const LayoutParams& params,
                           bool layout_boundary);

// A node of `kind` with its props and native view and the caller's layout object.
NodeId append_child_with_handlers(const NodeId& parent, std::string_view kind, PropsRef props,
                                  std::shared_ptr<Layout> layout, const LayoutParams& params,
                                  bool layout_boundary);

// A node of `kind` with its props and native view, measured by its native view.
NodeId append_native_child(const NodeId& parent, std::string_view kind, PropsRef props, const LayoutParams& params);

}  // namespace yat::core
