/*
 * Arranges children in lines that wrap at a width, either as a flow of natural sizes or as a grid
 * of equal cells. break_flow_lines first measures ideal sizes, then break_grid or break_flow turns
 * them into lines and final sizes. FlowLayout runs this in both measure and place, so the two
 * agree when given the same width. Lines hold index ranges into the flattened child list, which
 * must be the same list that was passed to the breaker.
 */
#include "yat/core/layout/flow_layout.hpp"

#include <algorithm>

#include "yat/base/convert.hpp"

namespace yat::core {

namespace {

// The widest ideal width becomes the cell width for all children. Without a width, or when that
// cell width is 0, the column count is the child count, which gives a single row.
void break_grid(LayoutChildren& cx, double spacing, std::span<const NodeId> children, std::optional<double> width,
                FlowLines& out) {
    const std::size_t n = children.size();
    double cell = 0.0;
    for (Size s : out.sizes) cell = std::fmax(cell, s.width);

    double columns = static_cast<double>(n);
    // Adding one spacing to the width makes up for the last column having no gap: cells of 100
    // with spacing 10 in 350 give 360 / 110, so 3 columns. At least one column remains even when a
    // cell is too wide.
    if (width && cell > 0.0) columns = std::fmax(std::floor((*width + spacing) / (cell + spacing)), 1.0);

    if (width) {
        const bool any_fills =
            std::any_of(children.begin(), children.end(), [&](NodeId c) { return cx.child_params(c).fills_width; });
        // One child that fills is enough to widen the whole grid: the 3 columns above grow to (350
        // - 20) / 3 = 110.
        if (any_fills) cell = std::fmax(cell, (*width - spacing * (columns - 1.0)) / columns);
        // A cell wider than the whole width is cut to it, which can only happen with a single
        // column.
        cell = std::fmin(cell, *width);
    }
    // The ideal heights no longer hold once the cell width is settled, so they are measured again
    // before the rows take their heights.
    out.sizes = child_sizes_at_width(cx, children, cell);

    // A NaN or huge column count puts everything in one row.
    const std::size_t per_row = std::clamp<std::size_t>(saturating_cast<std::size_t>(columns), 1, std::max<std::size_t>(n, 1));
    for (std::size_t first = 0; first < n; first += per_row) {
        FlowLine line{first, first + std::min(per_row, n - first), 0.0};
        for (std::size_t i = line.first; i < line.end; ++i) line.height = std::fmax(line.height, out.sizes[i].height);
        out.lines.push_back(line);
    }
}

void break_flow(LayoutChildren& cx, double spacing, std::span<const NodeId> children, std::optional<double> width,
                FlowLines& out) {
    const std::size_t n = children.size();
    FlowLine line{};
    double x = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Size s = out.sizes[i];
        // The first child of a line is accepted however wide it is, so no line stays empty. The
        // 0.5 absorbs rounding. With width 100 and spacing 10, widths 60 and 30 fill a line
        // exactly, and a following 20 starts a new one.
        if (line.end > line.first && width && x + spacing + s.width > *width + 0.5) {
            out.lines.push_back(line);
            line = FlowLine{i, i, 0.0};
        }
        x = line.end == line.first ? s.width : x + spacing + s.width;
        line.end = i + 1;
        line.height = std::fmax(line.height, s.height);
    }
    // The loop stores a line only when the next one begins, so the last is added here.
    if (n > 0) out.lines.push_back(line);
    // Without a width there is no spare room to share out.
    if (!width) return;

    for (FlowLine& l : out.lines) {
        const std::vector<double> weights = child_grow_weights(cx, children.subspan(l.first, l.end - l.first));
        double total = 0.0;
        double natural = spacing * static_cast<double>(l.end - l.first - 1);
        for (std::size_t i = l.first; i < l.end; ++i) {
            total += weights[i - l.first];
            natural += out.sizes[i].width;
        }
        if (!(total > 0.0)) continue;
        const double free = clamp0(*width - natural);
        if (!(free > 0.0)) continue;
        // Started afresh because a child that grew wider may now be shorter than before.
        l.height = 0.0;
        for (std::size_t i = l.first; i < l.end; ++i) {
            const double w = weights[i - l.first];
            if (w > 0.0) {
                // Shares spare room by weight on top of the natural width: with 40 free, weights 1
                // and 3 add 10 and 30.
                const double grown = out.sizes[i].width + w * free / total;
                out.sizes[i] = Size{grown, cx.measure_child(children[i], Proposal{grown, std::nullopt}).height};
            }
            l.height = std::fmax(l.height, out.sizes[i].height);
        }
    }
}

double alignment_factor(StackAlignment a) {
    switch (a) {
        case StackAlignment::start: return 0.0;
        case StackAlignment::end: return 1.0;
        default: return 0.5;
    }
}

}  // namespace

FlowLines break_flow_lines(LayoutChildren& cx, double spacing, bool grid, std::span<const NodeId> children,
                           std::optional<double> width) {
    FlowLines out;
    out.sizes = child_ideal_sizes(cx, children);
    if (grid)
        break_grid(cx, spacing, children, width, out);
    else
        break_flow(cx, spacing, children, width, out);
    return out;
}

Size FlowLayout::measure(LayoutChildren& cx, std::span<const NodeId> children_in, Proposal proposal) const {
    const std::vector<NodeId> children = flatten_children(cx, children_in);
    if (children.empty()) return {};
    const FlowLines result = break_flow_lines(cx, spacing_, grid_, children, proposal.width);
    // There is at least one line here because the child list is not empty, so the subtraction
    // cannot wrap.
    double height = line_spacing_ * static_cast<double>(result.lines.size() - 1);
    for (const FlowLine& l : result.lines) height += l.height;
    if (proposal.width) return {*proposal.width, height};
    // With no width proposed all children stand in one line, so the width is their sum plus the
    // gaps.
    double width = spacing_ * static_cast<double>(children.size() - 1);
    for (Size s : result.sizes) width += s.width;
    return {width, height};
}

void FlowLayout::place(LayoutChildren& cx, std::span<const NodeId> children_in, Rect rect) const {
    const std::vector<NodeId> children = flatten_children(cx, children_in);
    if (children.empty()) return;
    const FlowLines result = break_flow_lines(cx, spacing_, grid_, children, rect.width);
    const double factor = alignment_factor(alignment_);
    double y = 0.0;
    for (const FlowLine& l : result.lines) {
        double x = 0.0;
        for (std::size_t i = l.first; i < l.end; ++i) {
            const Size s = result.sizes[i];
            // Alignment works across the line, moving a child within the line's height; lines
            // themselves start at x = 0.
            cx.place_child(children[i], Rect{x, y + clamp0((l.height - s.height) * factor), s.width, s.height});
            x += s.width + spacing_;
        }
        y += l.height + line_spacing_;
    }
}

}  // namespace yat::core
