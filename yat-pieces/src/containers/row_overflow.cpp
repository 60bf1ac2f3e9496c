/*
 * Builds a horizontal row that stays on one line, wraps, wraps as a grid or scrolls sideways,
 * depending on the overflow variant. `build_row` fixes the axis and then moves the row into the
 * one alternative that is held, which appends the outer node and builds the children beneath it.
 */
#include "yat/pieces/containers/row_overflow.hpp"

#include <memory>
#include <utility>

#include "yat/base/overloaded.hpp"
#include "yat/core/layout/cell_and_scroll_layouts.hpp"
#include "yat/core/layout/flow_layout.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"

namespace yat::pieces {

namespace {

// The flow layout receives the spacings, the alignment and the grid flag, but not the row's axis.
// The flag is all that separates `Wrap` from `WrapGrid`.
NodeId build_wrapped_row(Container row, double line_spacing, bool grid, const NodeId& parent) {
    auto layout = std::make_shared<core::FlowLayout>(row.spacing, line_spacing, row.alignment, grid);
    const core::ContainerProps plain;
    const NodeId node = core::append_child_with_handlers(parent, "yat.container", core::PropsRef::of(plain),
                                                         std::move(layout), core::LayoutParams{}, false);
    core::build_children(node, std::move(row.children));
    return node;
}

// No capability question, no effect, no handler: a plain sideways scroll.
NodeId build_scrolled_row(Container row, const NodeId& parent) {
    core::ScrollProps props;
    props.horizontal = true;
    core::LayoutParams params;
    params.fills_width = 1;
    const NodeId scroll = core::append_child_with_handlers(
        parent, "yat.scroll", core::PropsRef::of(props),
        std::make_shared<core::ScrollLayout>(core::EdgeInsets{}, core::ScrollAxis::horizontal), params, true);
    // The row becomes an ordinary stack inside the scroll node. The scroll node is what the caller
    // gets back, since it is the one that stands under `parent`.
    Container::build(std::move(row), scroll);
    return scroll;
}

}  // namespace

NodeId build_row(Container row, RowOverflow overflow, const NodeId& parent) {
    // Set before the choice, because the plain and the scrolled row both pass `axis` on to the
    // stack layout; a row handed in as vertical would otherwise run downwards.
    row.axis = core::StackAxis::horizontal;
    return std::visit(Overloaded{
                          [&](row_overflow::None) { return Container::build(std::move(row), parent); },
                          [&](row_overflow::Wrap wrap) {
                              return build_wrapped_row(std::move(row), wrap.line_spacing, false, parent);
                          },
                          [&](row_overflow::WrapGrid grid) {
                              return build_wrapped_row(std::move(row), grid.line_spacing, true, parent);
                          },
                          [&](row_overflow::Scroll) { return build_scrolled_row(std::move(row), parent); },
                      },
                      overflow);
}

}  // namespace yat::pieces
