// The core modules' short fixed sequences on the tree: each is one tree access
// followed by the flush (queued events dispatched, deferred callbacks run), and
// fails as `with_tree` does. Covers, windows, search focus and gesture offsets use
// them; `probe_image_support` never fails.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

// Nodes owned by the current reactive owner, parentless.
NodeId create_layout_node(std::shared_ptr<Layout> layout, const LayoutParams& params, bool layout_boundary);
// A native node whose size is its control's intrinsic size.
NodeId create_intrinsic_node(std::string_view kind, PropsRef props, const LayoutParams& params);
NodeId create_node_with(std::string_view kind, PropsRef props, std::shared_ptr<Layout> layout,
                        const LayoutParams& params, bool layout_boundary);
// The layout object of intrinsic nodes: measures to the native size, places nothing.
std::shared_ptr<Layout> intrinsic_layout();

// The main window root's frame size; none before its first layout.
std::optional<Size> main_window_size();
// The bottom edge of the node's first child; 0 without one or before its layout.
double content_bottom(NodeId node);
void resize_window_and_layout(NodeId window, double width, double height);
void set_window_size_and_layout(NodeId window, double width, double height);

// Covers: shown (optionally with the appearance byte 0) and laid out; shown; hidden.
void show_cover_and_layout(NodeId cover, bool with_appearance);
void show_cover(NodeId cover);
void dismiss_cover(NodeId cover);

// Moves keyboard focus into an inline search field.
void focus_search_node(NodeId node);
// Appends the handlers of the node's wrapper ancestors, nearest first.
void collect_chain_handlers(NodeId node, std::vector<EventHandler>& handlers);
// The nearest ancestor recognising the gesture and the node's offset in it; the
// node comes in its 64-bit form and is made live-versioned first.
std::pair<std::optional<NodeId>, Point> gesture_ancestor_offset(std::uint64_t node, GestureKind kind);

// Bitmaps supported, PDFs supported, default bytes hold a zero; none while the
// tree is held or missing (asked again next time).
std::optional<std::array<bool, 3>> probe_image_support();

}  // namespace yat::core
