// The `Tree`: the thread's node tree over a native backend, the one `TreeHost`.
//
// `tree_new` builds it once the backend reported the main window: the arena with
// the main root node (a native "yat.container" over the window's content view) and
// the main window entry. The launch installs it in the thread's `CoreRuntime`;
// from then on it is reached only through `with_tree`. The tree owns the backend
// and every per-node table; destroying it calls no backend operation.
//
// The read-only accessors below let test doubles and diagnostics walk the logical
// structure without going through `with_tree`.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/core/tree/native_backend.hpp"
#include "yat/core/tree/tree_host.hpp"

namespace yat::core {

class Tree;

std::unique_ptr<TreeHost> tree_new(std::unique_ptr<NativeBackend> backend, NativeHandle main_root_view, double width,
                                   double height);

// The tree behind a host, when the host is a `Tree`.
const Tree* as_tree(const TreeHost& host) noexcept;

struct TreeInspector {
    // Roots of the window entries, the main window first.
    static std::vector<NodeId> window_roots(const Tree& tree);
    static bool contains(const Tree& tree, NodeId node);
    static std::optional<NativeHandle> native_view(const Tree& tree, NodeId node);
    static std::vector<NodeId> children(const Tree& tree, NodeId node);  // stale entries included
    static std::optional<NodeId> parent(const Tree& tree, NodeId node);
    static std::vector<NodeId> live_nodes(const Tree& tree);
    static bool layout_dirty(const Tree& tree);
    static std::optional<AutomationSnapshot> automation(const Tree& tree, NodeId node);
    static std::vector<std::pair<std::string, NativeHandle>> pending_releases(const Tree& tree);
    struct ListCellRecord {
        NodeId list;
        std::uint64_t container = 0;
        NodeId cell;
        std::optional<NativeHandle> view;  // the cell node's
        bool in_use = false;
        std::optional<double> height;
    };
    // The realized row cells of every list, in no particular order.
    static std::vector<ListCellRecord> list_cells(const Tree& tree);
    // The row cells of every outline: (outline node, cell node), in no particular order.
    static std::vector<std::pair<NodeId, NodeId>> outline_cells(const Tree& tree);
};

}  // namespace yat::core
