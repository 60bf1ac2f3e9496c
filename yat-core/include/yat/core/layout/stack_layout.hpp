// The stack layout of "yat.container" nodes: children in a row or a column.
//
// Fixed children keep their natural main extent (later ones are squeezed when the
// proposal is too small); in a vertical stack a child that takes the remaining
// height is measured next with what is left; flexible children (spacers, and
// children filling along the main axis) share the free space by weight. Children
// are not stretched on the cross axis: a filling child reports the stretched size
// when it is measured.
#pragma once

#include <cstdint>

#include "yat/core/layout/protocol.hpp"

namespace yat::core {

// Cross-axis alignment; baseline works in horizontal stacks, a vertical stack
// treats it as center.
enum class StackAlignment : std::uint8_t { start = 0, center = 1, end = 2, baseline = 3 };

enum class StackAxis : std::uint8_t { vertical = 0, horizontal = 1 };

class StackLayout final : public Layout {
public:
    StackLayout(double spacing, StackAlignment alignment, StackAxis axis)
        : spacing_(spacing), alignment_(alignment), axis_(axis) {}

    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;

    double spacing() const noexcept { return spacing_; }
    StackAlignment alignment() const noexcept { return alignment_; }
    StackAxis axis() const noexcept { return axis_; }

private:
    double spacing_;
    StackAlignment alignment_;
    StackAxis axis_;
};

// The measurement shared by measure, place and baseline: one size per child of
// `children` (already flattened), in order.
std::vector<Size> measure_stack_children(LayoutChildren& cx, double spacing, StackAxis axis,
                                         std::span<const NodeId> children, Proposal proposal);

}  // namespace yat::core
