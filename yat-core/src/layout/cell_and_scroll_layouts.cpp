/*
 * Lays out containers that hold one child: a padded list cell, a scroll view along either axis,
 * and a scroll view that fits its content to the width. Each looks at the first child only and
 * reports just its insets or zero when there is none. The scroll layouts measure the content with
 * its scrolling side left open, and measure again if a scroll bar takes room. They then hand the
 * content size to the LayoutChildren context as well as placing the child.
 */
#include "yat/core/layout/cell_and_scroll_layouts.hpp"

namespace yat::core {

// Picks the insets for this pass. A descendant marked edge_to_edge drops the vertical insets and
// the minimum height but keeps the sides; the search goes down only while a node has exactly one
// child, since with several no single one speaks for the cell.
ListCellLayout::Insets ListCellLayout::resolve(LayoutChildren& cx, std::span<const NodeId> children) const {
    const Insets own{top_, leading_, bottom_, trailing_, min_height_};
    if (children.empty()) return own;
    NodeId examined = children.front();
    // The first child and up to seven levels of single children below it.
    for (int level = 0; level < 8; ++level) {
        if (cx.child_params(examined).edge_to_edge) return {0.0, leading_, 0.0, trailing_, 0.0};
        const std::vector<NodeId> below = cx.child_children(examined);
        if (below.size() != 1) break;
        examined = below.front();
    }
    return own;
}

Size ListCellLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    const Insets in = resolve(cx, children);
    const double across = in.leading + in.trailing;
    const double down = in.top + in.bottom;
    Size s;
    if (!children.empty()) {
        Proposal inner;
        // A side without a proposal stays open, and insets larger than the proposal give 0 instead
        // of a negative size.
        if (p.width) inner.width = clamp0(*p.width - across);
        if (p.height) inner.height = clamp0(*p.height - down);
        s = cx.measure_child(children.front(), inner);
    }
    // The minimum height applies to the whole cell, insets included, and holds for an empty cell
    // too.
    return {s.width + across, std::fmax(s.height + down, in.min_height)};
}

void ListCellLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    if (children.empty()) return;
    const Insets in = resolve(cx, children);
    const double width = clamp0(r.width - in.leading - in.trailing);
    const double avail = clamp0(r.height - in.top - in.bottom);
    // The height is left open to learn what the content needs at the final width, which decides
    // between the two cases below.
    const Size s = cx.measure_child(children.front(), Proposal{width, std::nullopt});
    double y = 0.0, height = 0.0;
    if (avail >= s.height) {
        // Centres between the insets: in a cell 44 high with insets of 8, a child of 20 has 28
        // available and lands at 8 + 4 = 12.
        y = in.top + (avail - s.height) * 0.5;
        height = s.height;
    } else {
        // Content too tall for the inset area may use the insets as well: a child of 36 in the
        // same 44 cell keeps its height and starts at 4. Beyond 44 it is cut to the cell.
        height = std::fmin(s.height, r.height);
        y = clamp0((r.height - height) * 0.5);
    }
    cx.place_child(children.front(), Rect{in.leading, y, width, height});
}

std::optional<double> ListCellLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                               double h) const {
    if (children.empty()) return std::nullopt;
    const Size s = cx.measure_child(children.front(), Proposal{w, h});
    return cx.child_baseline(children.front(), s.width, s.height);
}

Size ScrollLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    const double vin = insets_.top + insets_.bottom;
    const double hin = insets_.leading + insets_.trailing;
    Size s;
    if (!children.empty()) {
        Proposal inner;
        // Only the side across the scroll direction is limited; the other stays open so that the
        // content reports its full length.
        if (axis_ == ScrollAxis::vertical) {
            if (p.width) inner.width = clamp0(*p.width - hin);
        } else {
            if (p.height) inner.height = clamp0(*p.height - vin);
        }
        s = cx.measure_child(children.front(), inner);
    }
    // A proposed side wins over the content, because what does not fit can be scrolled to.
    return {p.width.value_or(s.width + hin), p.height.value_or(s.height + vin)};
}

void ScrollLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    if (children.empty()) return;
    const NodeId content = children.front();
    const bool vertical = axis_ == ScrollAxis::vertical;
    const double vin = insets_.top + insets_.bottom;
    const double hin = insets_.leading + insets_.trailing;
    const double cross_inset = vertical ? hin : vin;
    double c = vertical ? r.width : r.height;

    // Reads c by reference, so calling it again after c shrinks measures the content at the
    // narrower size.
    auto measure_content = [&] {
        const double cross = clamp0(c - cross_inset);
        return cx.measure_child(content, vertical ? Proposal{cross, std::nullopt} : Proposal{std::nullopt, cross});
    };
    Size s = measure_content();
    // The insets scroll with the content, so they count towards its length.
    const bool overflows = vertical ? s.height + vin > r.height : s.width + hin > r.width;
    if (overflows) {
        const double bar = cx.scroll_bar_inset(vertical);
        if (bar > 0.0) {
            // Content 500 long in a 300 by 400 vertical view with a bar of 15 gets c = 285 and is
            // measured again, as wrapping may change its length. This happens once; the bar's room
            // is kept even if the new length would fit.
            c = clamp0(c - bar);
            s = measure_content();
        }
    }

    Size content_size;
    Rect child;
    if (vertical) {
        // The content is at least as long as the view, so a short child is stretched to fill it,
        // less the insets.
        content_size = {c, std::fmax(s.height + vin, r.height)};
        child = {insets_.leading, insets_.top, clamp0(c - hin), content_size.height - vin};
    } else {
        content_size = {std::fmax(s.width + hin, r.width), c};
        child = {insets_.leading, insets_.top, content_size.width - hin, clamp0(c - vin)};
    }
    cx.set_content_size(content_size.width, content_size.height);
    cx.place_child(content, child);
}

Size FitWidthScrollLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    Size s;
    // The height is left open so that the content gives the height it needs at this width.
    if (!children.empty()) s = cx.measure_child(children.front(), Proposal{p.width, std::nullopt});
    // `fmin` keeps the content's height when the proposed height is NaN.
    return {p.width.value_or(s.width), p.height ? std::fmin(s.height, *p.height) : s.height};
}

void FitWidthScrollLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    if (children.empty()) return;
    const NodeId content = children.front();
    double width = r.width;
    Size s = cx.measure_child(content, Proposal{width, std::nullopt});
    // Taking the bar's width can make the content taller, hence the second measurement before the
    // height is settled.
    if (s.height > r.height) {
        if (const double bar = cx.scroll_bar_inset(true); bar > 0.0) {
            width = clamp0(width - bar);
            s = cx.measure_child(content, Proposal{width, std::nullopt});
        }
    }
    // Short content is stretched to the view's height.
    const double height = std::fmax(s.height, r.height);
    cx.place_child(content, Rect{0.0, 0.0, width, height});
    cx.set_content_size(width, height);
}

}  // namespace yat::core
