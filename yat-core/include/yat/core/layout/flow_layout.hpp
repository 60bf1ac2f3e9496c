// The flow layout of wrapping "yat.container" nodes.
//
// Flow mode lines children up from the leading edge and wraps onto a new line when
// a line would pass the width by more than 0.5; children filling the width share a
// line's free width by weight. Grid mode sets the children in equal columns whose
// number follows from the width and the widest child. No baseline.
#pragma once

#include "yat/core/layout/protocol.hpp"
#include "yat/core/layout/stack_layout.hpp"

namespace yat::core {

struct FlowLine {
    std::size_t first = 0;  // inclusive
    std::size_t end = 0;    // exclusive
    double height = 0.0;
    friend bool operator==(const FlowLine&, const FlowLine&) = default;
};

struct FlowLines {
    std::vector<Size> sizes;  // one per (flattened) child
    std::vector<FlowLine> lines;
};

// `children` are already flattened; `width` is the proposal's width (measure) or
// the rectangle's (place).
FlowLines break_flow_lines(LayoutChildren& cx, double spacing, bool grid, std::span<const NodeId> children,
                           std::optional<double> width);

class FlowLayout final : public Layout {
public:
    // Baseline alignment centres a child in its line, like center.
    FlowLayout(double spacing, double line_spacing, StackAlignment alignment, bool grid)
        : spacing_(spacing), line_spacing_(line_spacing), alignment_(alignment), grid_(grid) {}

    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;

private:
    double spacing_;
    double line_spacing_;
    StackAlignment alignment_;
    bool grid_;
};

}  // namespace yat::core
