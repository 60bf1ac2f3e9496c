// The scroll pieces: one content piece inside a native scroll view.
//
// A `Scroll` is one "yat.scroll" node with the content as its only child. It lays
// the content out without a limit along its axis, hands the content's size to the
// native view and is a layout boundary, so a change inside the content measures
// nothing above it. Four bindings may be given: a one-shot scroll request, the
// content offset, the scrolling phase and the zoom factor (two-way). The piece asks
// the native view only for the reports those need; where the backend makes no
// phases itself it derives them from the offsets (a burst of reports is one
// `Dragging`, then `Idle` 150 ms after the last; never `Decelerating`), and where it
// only emulates keyboard dismissal the piece takes the focus away when a drag starts.
//
//     Scroll scroll{.content = box_piece(column.padding_all(16))};
//     std::move(scroll).build(parent);
//
// A `FittedScroll` is a plain vertical scroll whose content is always as wide as
// the scroll and which is as high as its content, up to the height offered.
//
// The trap: a request is one-shot. The value it holds when the piece is built is
// never acted on; each later target scrolls once (posted to the UI thread, after the
// turn's row changes), and the piece then sets the request back to none. UI thread
// only; everything lives as long as the owner scope current at the build.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

enum class ScrollPhase : std::uint8_t { Idle = 0, Dragging = 1, Decelerating = 2 };

struct Scroll {
    core::BoxedPiece content{};           // built under the scroll, decorations included
    std::optional<core::ZoomRange> zoom{};  // native zooming only with `max` above 0
    core::ScrollSnap snap{};
    core::EdgeInsets insets{};              // between the scroll's edges and the content
    bool horizontal = false;
    bool hide_indicators = false;
    std::uint8_t reserved_a = 0;  // carried to the backend unchanged
    std::uint8_t reserved_b = 2;  // carried to the backend unchanged
    bool dismiss_keyboard_on_drag = false;
    std::optional<reactive::BindingCell<std::optional<core::ScrollTarget>>> request{};
    std::optional<reactive::BindingCell<core::Point>> offset{};  // written when a report differs
    std::optional<reactive::BindingCell<ScrollPhase>> phase{};  // written when the phase changes
    // The native zoom is written in; a value the program sets zooms the view,
    // within `zoom` when a range is given (a range with min above max, or a NaN
    // bound, is a programming error, found when a value has to be kept within it).
    std::optional<reactive::BindingCell<double>> zoom_factor{};

    NodeId build(const NodeId& parent) &&;  // the scroll's node
};

struct FittedScroll {
    core::BoxedPiece content{};

    NodeId build(const NodeId& parent) &&;  // the scroll's node
};

}  // namespace yat::pieces
