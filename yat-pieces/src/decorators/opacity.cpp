/*
 * Wraps a piece in a plain container and sets the opacity on that container, leaving the inner
 * piece's own node alone. The value reaches the tree through a binding, which writes it once at
 * the start and again whenever a computed value changes.
 */
#include "yat/pieces/decorators/opacity.hpp"

#include <memory>

#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/sources/bindings.hpp"

namespace yat::pieces {

core::Wrapper opacity(ValueSource<double> value) {
    return core::make_wrapper([value = std::move(value)](core::BoxedPiece inner, const NodeId& parent) {
        const core::ContainerProps props;
        const NodeId node = core::append_child_with_handlers(parent, "yat.container", core::PropsRef::of(props),
                                                             std::make_shared<core::FillLayout>(),
                                                             core::LayoutParams{}, false);
        // The piece is built under the container, so the container's opacity covers it.
        core::build_boxed_piece(std::move(inner), node);
        // Bound even when fixed: the props carry no opacity, so the first run writes it.
        bind_value([value] { return read(value); },
                   [node](double next) { core::with_tree([&](core::TreeHost& tree) { tree.set_opacity(node, next); }); });
        // Returning the container makes it the node that outer wrappers act on.
        return node;
    });
}

}  // namespace yat::pieces
