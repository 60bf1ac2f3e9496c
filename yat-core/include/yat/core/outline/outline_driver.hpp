// `OutlineDriver`: what a native tree view holds of an outline.
//
// `build_outline_config` makes one when the tree configures an outline node and
// hands it to the backend. Each operation is a shared callback the backend may copy
// freely. The row-shape operations, the row binding and the label forward to the
// model and each keep the model alive; the host operations name only the outline
// node and reach the tree for it. The backend calls them from its native
// callbacks, outside any tree access; called while the tree is busy (or missing),
// the host operations do nothing and the height answers 0.
//
// Rows are named by their keys; hosts are the native containers the view gives a
// row's content, reused for other rows as the view recycles them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/outline/outline_model.hpp"

namespace yat::core {

template <class Signature>
using DriverOp = std::shared_ptr<const std::function<Signature>>;

struct OutlineDriver {
    DriverOp<std::uint64_t(std::optional<std::uint64_t> parent)> child_count;
    DriverOp<std::optional<std::uint64_t>(std::optional<std::uint64_t> parent, std::uint64_t index)> child_at;
    DriverOp<std::uint32_t(std::uint64_t key)> has_children;
    DriverOp<std::uint32_t(std::uint64_t key)> unselectable;
    DriverOp<std::uint32_t(std::uint64_t key)> expanded;
    // Puts the row's content into the host: the host's content rebound to the
    // row, or new content built for it; then lays the host out.
    DriverOp<void(std::uint64_t key, std::uint64_t host)> bind_row;
    // The view recycled the host.
    DriverOp<void(std::uint64_t host)> release_host;
    DriverOp<void(std::uint64_t host, double width)> set_host_width;
    // The view imposes the host's size.
    DriverOp<void(std::uint64_t host, double width, double height)> set_host_size;
    DriverOp<double(std::uint64_t host)> host_height;
    DriverOp<std::string(std::uint64_t key)> label;
    // Absent when the model has no context menu.
    DriverOp<std::vector<MenuEntry>(std::uint64_t key)> context_menu;
    // Absent when the model is not movable.
    DriverOp<bool(const OutlineMoveRequest&)> move_guard;
    DriverOp<bool(const OutlineMoveRequest&)> move_apply;
};

OutlineDriver build_outline_config(NodeId node, std::shared_ptr<const OutlineModel> model);

}  // namespace yat::core
