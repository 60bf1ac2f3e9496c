// The tree accessors of the shell modules that never fail: each makes one tree
// call (or a fixed pair) through `try_with_tree`, and answers none (or false) when
// the tree is borrowed (the caller runs inside a tree operation, typically a
// backend callback) or not installed. Then nothing is called and nothing flushed.
// For the caller an absent answer and a false one mean the same: the call did not
// run. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/core/tree_access/with_tree.hpp"
#include "yat/spec/color.hpp"

namespace yat::core {

inline std::optional<NodeId> try_main_root() {
    return try_with_tree([](TreeHost& tree) { return tree.main_root(); });
}
inline std::optional<bool> try_prefers_dark() {
    return try_with_tree([](TreeHost& tree) { return tree.prefers_dark(); });
}
inline std::optional<bool> try_reduce_motion() {
    return try_with_tree([](TreeHost& tree) { return tree.reduce_motion(); });
}
inline std::optional<double> try_text_scale() {
    return try_with_tree([](TreeHost& tree) { return tree.text_scale_factor(); });
}
// The host's palette: the dark flag first, then the sixteen slots in order.
inline std::optional<spec::Theme> try_theme_from_host() {
    return try_with_tree([](TreeHost& tree) {
        spec::Theme theme;
        theme.dark = tree.prefers_dark();
        for (std::uint8_t slot = 0; slot < theme.palette.size(); ++slot) theme.palette[slot] = tree.semantic_color(slot);
        return theme;
    });
}
inline bool try_relayout_all() {
    return try_with_tree([](TreeHost& tree) {
        tree.invalidate_all_layout();
        tree.layout_if_needed();
    });
}

// Lists and outlines, on behalf of their native cells.
inline std::optional<BoundCell> try_list_bind_cell(NodeId list, std::uint64_t container, NativeHandle view,
                                                   CellKind kind, std::uint64_t row_id) {
    return try_with_tree([&](TreeHost& tree) { return tree.list_bind_cell(list, container, view, kind, row_id); });
}
inline std::optional<double> try_list_cell_height(NodeId list, std::uint64_t container) {
    return try_with_tree([&](TreeHost& tree) { return tree.list_cell_height(list, container); });
}
inline bool try_list_set_cell_width(NodeId list, std::uint64_t container, double width) {
    return try_with_tree([&](TreeHost& tree) { tree.list_set_cell_width(list, container, width); });
}
inline bool try_list_release_cell(NodeId list, std::uint64_t container) {
    return try_with_tree([&](TreeHost& tree) { tree.list_release_cell(list, container); });
}
inline bool try_list_remove_cell(NodeId list, std::uint64_t container) {
    return try_with_tree([&](TreeHost& tree) { tree.list_remove_cell(list, container); });
}
inline std::optional<BoundCell> try_tree_bind_cell(NodeId outline, std::uint64_t container, NativeHandle view) {
    return try_with_tree([&](TreeHost& tree) { return tree.tree_bind_cell(outline, container, view); });
}
inline std::optional<double> try_tree_cell_height(NodeId outline, std::uint64_t container) {
    return try_with_tree([&](TreeHost& tree) { return tree.tree_cell_height(outline, container); });
}
inline bool try_tree_set_cell_width(NodeId outline, std::uint64_t container, double width) {
    return try_with_tree([&](TreeHost& tree) { tree.tree_set_cell_width(outline, container, width); });
}
inline bool try_tree_set_cell_size(NodeId outline, std::uint64_t container, double width, double height) {
    return try_with_tree([&](TreeHost& tree) { tree.tree_set_cell_size(outline, container, width, height); });
}
inline bool try_tree_release_cell(NodeId outline, std::uint64_t container) {
    return try_with_tree([&](TreeHost& tree) { tree.tree_release_cell(outline, container); });
}

}  // namespace yat::core
