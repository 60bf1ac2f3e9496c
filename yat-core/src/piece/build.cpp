#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

NodeId build_boxed_piece(BoxedPiece piece, const NodeId& parent) {
    // The box is a parameter: it is freed when the call ends, however it ends.
    return piece->build(parent);
}

void route_decorated_input(NodeId inner, NodeId outermost) {
    with_tree([&](TreeHost& tree) { tree.route_input_to(inner, outermost); });
}

void build_children(const NodeId& container, std::vector<BoxedPiece> children) {
    struct ReleaseInOrder {
        std::vector<BoxedPiece>& children;
        ~ReleaseInOrder() {
            for (BoxedPiece& child : children) child.reset();
        }
    } release{children};
    for (BoxedPiece& child : children) build_boxed_piece(std::move(child), container);
}

}  // namespace yat::core
