/*
 * Lays children out one after another in a row or column, sharing the room along the main axis and
 * aligning them across it. measure_stack_children does the sizing for measure, place and baseline,
 * so all three follow the same rules. It serves children in a fixed order: natural sizes first,
 * then those that take the remaining height, then spacers and filling children by weight. Axes
 * lets one piece of code handle both directions. The StackLayout methods flatten transparent
 * children first, and their sizes match that flattened list.
 */
#include "yat/core/layout/stack_layout.hpp"

#include <algorithm>

namespace yat::core {

namespace {

// Views a size or a proposal along the stack's main and cross axes.
struct Axes {
    bool horizontal;

    double main(Size s) const { return horizontal ? s.width : s.height; }
    double cross(Size s) const { return horizontal ? s.height : s.width; }
    std::optional<double> main(Proposal p) const { return horizontal ? p.width : p.height; }
    std::optional<double> cross(Proposal p) const { return horizontal ? p.height : p.width; }
    Proposal proposal(std::optional<double> main, std::optional<double> cross) const {
        return horizontal ? Proposal{main, cross} : Proposal{cross, main};
    }
    Size size(double main, double cross) const { return horizontal ? Size{main, cross} : Size{cross, main}; }
    bool fills_main(const LayoutParams& p) const { return horizontal ? p.fills_width : p.fills_height; }
    bool fills_cross(const LayoutParams& p) const { return horizontal ? p.fills_height : p.fills_width; }
};

// Checks for zero first because n - 1 would wrap around to a huge number.
double gaps(double spacing, std::size_t n) { return n == 0 ? 0.0 : spacing * static_cast<double>(n - 1); }

// Never returns 0, so a total over at least one child can be divided by.
double share_weight(const LayoutParams& p) { return p.weight > 0.0 ? p.weight : 1.0; }

}  // namespace

// Returns one size per child, in child order. The sizes can add up to more than the proposal,
// because a child may report more than it was offered.
std::vector<Size> measure_stack_children(LayoutChildren& cx, double spacing, StackAxis axis,
                                         std::span<const NodeId> children, Proposal proposal) {
    const Axes ax{axis == StackAxis::horizontal};
    const std::size_t n = children.size();
    const std::optional<double> main = ax.main(proposal);
    const std::optional<double> cross = ax.cross(proposal);
    const double all_gaps = gaps(spacing, n);

    std::vector<Size> sizes(n);
    std::vector<std::size_t> fixed, remaining, flexible;
    std::vector<LayoutParams> params(n);
    double sum = 0.0;

    for (std::size_t i = 0; i < n; ++i) {
        params[i] = cx.child_params(children[i]);
        // A spacer or filling child waits until the others are measured, since its share is what
        // they leave over.
        if (params[i].is_spacer || ax.fills_main(params[i])) {
            flexible.push_back(i);
        } else if (!ax.horizontal && params[i].takes_remaining_height) {
            remaining.push_back(i);
        } else {
            fixed.push_back(i);
            // Main stays open here to get the natural extent, which the squeeze below may still
            // reduce.
            sizes[i] = cx.measure_child(children[i], ax.proposal(std::nullopt, cross));
            sum += ax.main(sizes[i]);
        }
    }

    // Squeeze: earlier fixed children keep their natural extent, later ones get
    // what is left of the budget.
    if (main) {
        const double avail = clamp0(*main - all_gaps);
        if (sum > avail) {
            // With 100 available, natural extents 60, 30 and 40 leave 60 and 30 alone and offer
            // the last child 10. The sum is built up again from what the children report, and a
            // child that refuses to shrink brings the budget down to 0 for those after it.
            double budget = avail;
            sum = 0.0;
            for (std::size_t i : fixed) {
                if (ax.main(sizes[i]) > budget)
                    sizes[i] = cx.measure_child(children[i], ax.proposal(budget, cross));
                sum += ax.main(sizes[i]);
                budget = clamp0(budget - ax.main(sizes[i]));
            }
        }
    }

    for (std::size_t i : remaining) {
        std::optional<double> left;
        // As sum grows with each child, the first is offered all that is left and a second one
        // only what the first did not use.
        if (main) left = clamp0(*main - sum - all_gaps);
        sizes[i] = cx.measure_child(children[i], ax.proposal(left, cross));
        sum += ax.main(sizes[i]);
    }

    if (main) {
        const double free = clamp0(*main - sum - all_gaps);
        double total_weight = 0.0;
        for (std::size_t i : flexible) total_weight += share_weight(params[i]);
        for (std::size_t i : flexible) {
            // Divides the free room by weight: 90 free with weights 1 and 2 gives 30 and 60. When
            // nothing is free the shares are 0.
            const double share = share_weight(params[i]) * free / total_weight;
            // A spacer takes its share without being measured and has no cross extent, so it does
            // not make the stack thicker. A filling child counts with the size it reports, which
            // may differ from its share.
            sizes[i] = params[i].is_spacer ? ax.size(share, 0.0)
                                           : cx.measure_child(children[i], ax.proposal(share, cross));
        }
    } else {
        for (std::size_t i : flexible) {
            // With no main extent there is nothing to share, so spacers collapse and filling
            // children get their natural size.
            sizes[i] = params[i].is_spacer ? Size{} : cx.measure_child(children[i], ax.proposal(std::nullopt, cross));
        }
    }
    return sizes;
}

Size StackLayout::measure(LayoutChildren& cx, std::span<const NodeId> children_in, Proposal proposal) const {
    const std::vector<NodeId> children = flatten_children(cx, children_in);
    if (children.empty()) return {};
    const Axes ax{axis_ == StackAxis::horizontal};
    const std::vector<Size> sizes = measure_stack_children(cx, spacing_, axis_, children, proposal);

    double content_main = gaps(spacing_, children.size());
    double content_cross = 0.0;
    for (Size s : sizes) {
        content_main += ax.main(s);
        content_cross = std::fmax(content_cross, ax.cross(s));
    }

    // These two flags decide whether the stack takes the proposed size or only the size of its
    // content.
    bool flexible_main = false;
    bool fills_cross = false;
    for (NodeId child : children) {
        const LayoutParams p = cx.child_params(child);
        flexible_main = flexible_main || p.is_spacer || ax.fills_main(p);
        fills_cross = fills_cross || ax.fills_cross(p);
    }

    // Children lined up by baseline can need more height than the tallest one. Heights 20 and 30
    // with baselines at 15 and 10 have an ascent of 15 and a descent of 20, so the row needs 35.
    // Children without a baseline count only by their height.
    if (ax.horizontal && alignment_ == StackAlignment::baseline) {
        std::optional<double> ascent;
        double descent = 0.0;
        const auto baselines = child_baselines(cx, children, sizes, 0, children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (const auto& b = baselines[i]) {
                ascent = ascent ? std::fmax(*ascent, *b) : *b;
                descent = std::fmax(descent, sizes[i].height - *b);
            }
        }
        if (ascent) content_cross = std::fmax(content_cross, *ascent + descent);
    }

    double main = content_main;
    // The stack takes the proposed length only if a child can use it, and it does not report less
    // than its content.
    if (auto pm = ax.main(proposal); pm && flexible_main) main = std::fmax(*pm, content_main);
    double cross = content_cross;
    // Unlike the main side, the proposal here replaces the content's extent even when it is
    // smaller.
    if (auto pc = ax.cross(proposal); pc && fills_cross) cross = *pc;
    return ax.size(main, cross);
}

void StackLayout::place(LayoutChildren& cx, std::span<const NodeId> children_in, Rect rect) const {
    const std::vector<NodeId> children = flatten_children(cx, children_in);
    if (children.empty()) return;
    const Axes ax{axis_ == StackAxis::horizontal};
    // Sizes are worked out again for the final rect, which may differ from what was proposed in
    // measure.
    const std::vector<Size> sizes =
        measure_stack_children(cx, spacing_, axis_, children, Proposal{rect.width, rect.height});

    const double extent = ax.horizontal ? rect.width : rect.height;
    double content = gaps(spacing_, children.size());
    for (Size s : sizes) content += ax.main(s);
    // Only reports; the children are still placed past the edge. The 0.5 lets rounding pass, and a
    // stack with practically no extent is not reported.
    if (extent > 0.5 && content > extent + 0.5) cx.report_overflow(content, extent);

    const double c = ax.horizontal ? rect.height : rect.width;
    const bool by_baseline = ax.horizontal && alignment_ == StackAlignment::baseline;
    std::vector<std::optional<double>> baselines;
    std::optional<double> top_baseline;
    if (by_baseline) {
        baselines = child_baselines(cx, children, sizes, 0, children.size());
        // The lowest baseline in the row becomes the common line that the others are moved down
        // to.
        for (const auto& b : baselines)
            if (b) top_baseline = top_baseline ? std::fmax(*top_baseline, *b) : *b;
    }

    double offset = 0.0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Size s = sizes[i];
        const double free = c - ax.cross(s);
        // A child larger than the stack across has negative free room and is held at 0, so it
        // sticks out at the far edge only.
        const double centered = clamp0(free * 0.5);
        double cross_offset = 0.0;
        switch (alignment_) {
            case StackAlignment::start: cross_offset = 0.0; break;
            case StackAlignment::end: cross_offset = clamp0(free); break;
            case StackAlignment::baseline:
                // A baseline at 10 under a common one at 15 moves its child down by 5. The common
                // line is set whenever any child has a baseline. Children without one, and columns
                // set to baseline, are centred.
                cross_offset = (by_baseline && baselines[i]) ? *top_baseline - *baselines[i] : centered;
                break;
            case StackAlignment::center:
            default: cross_offset = centered; break;
        }
        const Rect r = ax.horizontal ? Rect{offset, cross_offset, s.width, s.height}
                                     : Rect{cross_offset, offset, s.width, s.height};
        cx.place_child(children[i], r);
        // Uses the reported extent, so a child that took less than its share pulls the following
        // ones closer.
        offset += ax.main(s) + spacing_;
    }
}

// Must mirror the offsets used in place, so that a parent aligning this stack by its baseline
// matches where the text ends up.
std::optional<double> StackLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children_in, double width,
                                            double height) const {
    const std::vector<NodeId> children = flatten_children(cx, children_in);
    if (children.empty()) return std::nullopt;
    const std::vector<Size> sizes = measure_stack_children(cx, spacing_, axis_, children, Proposal{width, height});

    if (axis_ == StackAxis::vertical) {
        double y = 0.0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            // In a column the first child that has a baseline decides, moved down by the children
            // and gaps above it.
            if (auto b = cx.child_baseline(children[i], sizes[i].width, sizes[i].height)) return y + *b;
            y += sizes[i].height + spacing_;
        }
        return std::nullopt;
    }

    if (alignment_ == StackAlignment::baseline) {
        std::optional<double> top;
        // Gives the same common line that place aligns the row to.
        for (const auto& b : child_baselines(cx, children, sizes, 0, children.size()))
            if (b) top = top ? std::fmax(*top, *b) : *b;
        return top;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto b = cx.child_baseline(children[i], sizes[i].width, sizes[i].height);
        if (!b) continue;
        // In other rows the first child with a baseline decides, plus its cross offset: in a
        // height of 40, a centred child of 20 with its baseline at 15 gives 10 + 15 = 25.
        const double free = height - sizes[i].height;
        switch (alignment_) {
            case StackAlignment::start: return *b;
            case StackAlignment::end: return *b + clamp0(free);
            default: return *b + clamp0(free * 0.5);
        }
    }
    return std::nullopt;
}

}  // namespace yat::core
