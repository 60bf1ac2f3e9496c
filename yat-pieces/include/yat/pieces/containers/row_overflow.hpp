// What a row does when its children do not fit side by side: nothing (the plain
// row), wrap into lines, wrap into a grid of equal cells, or scroll sideways.
//
// The choice is made when the row is described and never changes after the build.
// A wrapped row is one "yat.container" node with a flow layout (`spacing` between
// neighbours on a line, `line_spacing` between lines, `alignment` within a line); a
// scrolled row is a horizontal "yat.scroll" node with the plain row inside, which
// is given the viewport's width when it is narrower and scrolls when it is wider.
//
//     build_row(Container{.children = std::move(chips), .spacing = 8}, row_overflow::Wrap{8}, parent);
//
// UI thread only. Nothing here is reactive.
#pragma once

#include <variant>

#include "yat/base/keys.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"

namespace yat::pieces {

namespace row_overflow {
struct None {};
struct Wrap {
    double line_spacing = 0.0;
};
struct WrapGrid {
    double line_spacing = 0.0;
};
struct Scroll {};
}  // namespace row_overflow

using RowOverflow = std::variant<row_overflow::None, row_overflow::Wrap, row_overflow::WrapGrid, row_overflow::Scroll>;

// Builds `row` as a row (its axis is set horizontal) with `overflow`; answers the
// outermost node it made: the row, the wrapped row or the scroll.
NodeId build_row(Container row, RowOverflow overflow, const NodeId& parent);

}  // namespace yat::pieces
