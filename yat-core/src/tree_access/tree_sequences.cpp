#include "yat/core/tree_access/tree_sequences.hpp"

#include <algorithm>

#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

std::shared_ptr<Layout> intrinsic_layout() { return std::make_shared<IntrinsicLayout>(); }

NodeId create_layout_node(std::shared_ptr<Layout> layout, const LayoutParams& params, bool layout_boundary) {
    const ScopeKey owner = reactive::current_owner();
    return with_tree([&](TreeHost& tree) {
        return tree.create_node("yat.layout", PropsRef(), std::move(layout), params, false, layout_boundary, owner);
    });
}

NodeId create_intrinsic_node(std::string_view kind, PropsRef props, const LayoutParams& params) {
    const ScopeKey owner = reactive::current_owner();
    return with_tree([&](TreeHost& tree) {
        return tree.create_node(kind, props, intrinsic_layout(), params, true, false, owner);
    });
}

NodeId create_node_with(std::string_view kind, PropsRef props, std::shared_ptr<Layout> layout,
                        const LayoutParams& params, bool layout_boundary) {
    const ScopeKey owner = reactive::current_owner();
    return with_tree([&](TreeHost& tree) {
        return tree.create_node(kind, props, std::move(layout), params, true, layout_boundary, owner);
    });
}

std::optional<Size> main_window_size() {
    const auto frame = with_tree([](TreeHost& tree) { return tree.frame(tree.main_root()); });
    if (!frame) return std::nullopt;
    return Size{frame->width, frame->height};
}

double content_bottom(NodeId node) {
    return with_tree([&](TreeHost& tree) {
        const auto child = tree.first_child(node);
        const auto frame = child ? tree.frame(*child) : std::nullopt;
        return frame ? frame->y + frame->height : 0.0;
    });
}

void resize_window_and_layout(NodeId window, double width, double height) {
    with_tree([&](TreeHost& tree) {
        tree.set_window_size_alt(window, width, height);
        tree.request_layout();
        tree.layout_if_needed();
    });
}

void set_window_size_and_layout(NodeId window, double width, double height) {
    with_tree([&](TreeHost& tree) {
        tree.set_window_size(window, width, height);
        tree.request_layout();
        tree.layout_if_needed();
    });
}

void show_cover_and_layout(NodeId cover, bool with_appearance) {
    cover_patch::Show show;
    if (with_appearance) show.appearance = 0;
    with_tree([&](TreeHost& tree) {
        tree.update_props(cover, BoxedProps::make(CoverPatch(show)), false);
        tree.mark_needs_layout(cover);
        tree.request_layout();
        tree.layout_if_needed();
    });
}

void show_cover(NodeId cover) {
    with_tree([&](TreeHost& tree) { tree.update_props(cover, BoxedProps::make(CoverPatch(cover_patch::Show{})), false); });
}

void dismiss_cover(NodeId cover) {
    with_tree([&](TreeHost& tree) { tree.update_props(cover, BoxedProps::make(CoverPatch(cover_patch::Hide{})), false); });
}

void focus_search_node(NodeId node) {
    with_tree([&](TreeHost& tree) {
        tree.update_props(node, BoxedProps::make(SearchFieldPatch(search_field_patch::Focus{})), false);
    });
}

void collect_chain_handlers(NodeId node, std::vector<EventHandler>& handlers) {
    with_tree([&](TreeHost& tree) {
        for (NodeId wrapper : tree.wrapper_chain(node)) {
            auto own = tree.event_handlers(wrapper);
            handlers.insert(handlers.end(), own.begin(), own.end());
        }
    });
}

std::pair<std::optional<NodeId>, Point> gesture_ancestor_offset(std::uint64_t bits, GestureKind kind) {
    // A live slot's version is odd.
    const NodeId node = NodeId::from_bits(bits | (std::uint64_t{1} << 32));
    return with_tree([&](TreeHost& tree) -> std::pair<std::optional<NodeId>, Point> {
        const auto ancestor = tree.ancestor_gesture(node, kind);
        if (!ancestor) return {std::nullopt, Point{}};
        return {ancestor, tree.frame_in_ancestor(node, *ancestor).value_or(Point{})};
    });
}

std::optional<std::array<bool, 3>> probe_image_support() {
    auto answer = try_with_tree([](TreeHost& tree) {
        const SupportLevel bitmaps = tree.supports(Cap::CanvasBitmap);
        const SupportLevel pdfs = tree.supports(Cap::CanvasPdf);
        bool zero = false;
        if (bitmaps != SupportLevel::Unsupported) {
            const auto bytes = tree.image_support_bytes();
            zero = std::ranges::find(bytes, std::uint8_t{0}) != bytes.end();
        }
        return std::array<bool, 3>{bitmaps != SupportLevel::Unsupported, pdfs != SupportLevel::Unsupported, zero};
    });
    return answer;
}

}  // namespace yat::core
