// The layout of list cells and of "yat.scroll" nodes.
//
// A list cell pads its content by its insets and keeps a minimum height; content
// marked `edge_to_edge` (on the cell's first child or down its single-child chain,
// eight nodes at most) drops the vertical insets and the minimum height. A scroll
// view proposes its content the viewport's cross extent, reports the content size
// through `set_content_size` and places the content at least as large as the
// viewport along the scrolling axis. A fitted scroll view keeps its content exactly
// as wide as itself and is only as high as the content, up to the height offered.
#pragma once

#include <cstdint>

#include "yat/core/layout/protocol.hpp"

namespace yat::core {

class ListCellLayout final : public Layout {
public:
    ListCellLayout(double top, double leading, double bottom, double trailing, double min_height)
        : top_(top), leading_(leading), bottom_(bottom), trailing_(trailing), min_height_(min_height) {}

    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;

private:
    struct Insets {
        double top, leading, bottom, trailing, min_height;
    };
    Insets resolve(LayoutChildren& cx, std::span<const NodeId> children) const;

    double top_, leading_, bottom_, trailing_, min_height_;
};

enum class ScrollAxis : std::uint8_t { vertical = 0, horizontal = 1 };

class ScrollLayout final : public Layout {
public:
    ScrollLayout(EdgeInsets insets, ScrollAxis axis) : insets_(insets), axis_(axis) {}

    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;

private:
    EdgeInsets insets_;
    ScrollAxis axis_;
};

// A vertical scroll whose content always has the view's width; no fields.
class FitWidthScrollLayout final : public Layout {
public:
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
};

}  // namespace yat::core
