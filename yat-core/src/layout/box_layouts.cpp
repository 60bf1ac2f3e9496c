/*
 * Implements the layouts that stack, pad, align or limit their children. A parent's proposal goes
 * through measure, which asks the children and returns a size; place then receives the final
 * rectangle and positions the children relative to its origin, often measuring again at that size.
 * The baseline methods repeat the sizing for a given width and height. Most of these layouts use
 * only the first child and cope with having none. Limits and insets that can change are read
 * afresh in each call, so no result is kept between calls.
 */
#include "yat/core/layout/box_layouts.hpp"

namespace yat::core {

namespace {

std::optional<NodeId> first_of(std::span<const NodeId> children) {
    if (children.empty()) return std::nullopt;
    return children.front();
}

// Hands the proposal to the first child unchanged; without children the result is an empty size.
Size pass_through(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) {
    auto first = first_of(children);
    return first ? cx.measure_child(*first, p) : Size{};
}

// Proposes both dimensions, unlike a measure pass, where either may be left open. The child may
// still answer with a larger or smaller size.
Size measured_at(LayoutChildren& cx, NodeId child, double w, double h) {
    return cx.measure_child(child, Proposal{w, h});
}

// The child's baseline at the size it measures for the whole rectangle.
std::optional<double> baseline_at_measured(LayoutChildren& cx, std::span<const NodeId> children, double w, double h) {
    auto first = first_of(children);
    if (!first) return std::nullopt;
    const Size s = measured_at(cx, *first, w, h);
    return cx.child_baseline(*first, s.width, s.height);
}

// Asks at exactly the given size without measuring, for layouts that give the child the whole
// area.
std::optional<double> baseline_at(LayoutChildren& cx, std::span<const NodeId> children, double w, double h) {
    auto first = first_of(children);
    return first ? cx.child_baseline(*first, w, h) : std::nullopt;
}

}  // namespace

// Values 0 to 8 run row by row through a 3 by 3 grid. For 5, the column is 5 % 3 = 2 and the row 5
// / 3 = 1, giving factors 1.0 and 0.5: the far side, halfway down. The row relies on integer
// division. A value above 8 gets the default factors.
AlignmentFactors alignment_factors(BoxAlignment alignment) noexcept {
    const auto v = static_cast<std::uint8_t>(alignment);
    if (v > 8) return {};
    return {0.5 * (v % 3), 0.5 * (v / 3)};
}

// Origin: the first child at the origin with the size it measures for the rectangle.

Size OriginLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    return pass_through(cx, children, p);
}

void OriginLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    auto first = first_of(children);
    if (!first) return;
    const Size s = measured_at(cx, *first, r.width, r.height);
    cx.place_child(*first, Rect{0, 0, s.width, s.height});
}

std::optional<double> OriginLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                             double h) const {
    return baseline_at_measured(cx, children, w, h);
}

Size FillLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    return pass_through(cx, children, p);
}

// The child gets the whole rectangle whatever size it would measure, so nothing is measured here.
void FillLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    if (auto first = first_of(children)) cx.place_child(*first, Rect{0, 0, r.width, r.height});
}

std::optional<double> FillLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                           double h) const {
    return baseline_at(cx, children, w, h);
}

Size FirstChildLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    return pass_through(cx, children, p);
}

void FirstChildLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    // The other children are placed too, with an empty rectangle, so none is left without a
    // placement.
    for (std::size_t i = 0; i < children.size(); ++i)
        cx.place_child(children[i], i == 0 ? Rect{0, 0, r.width, r.height} : Rect{0, 0, 0, 0});
}

std::optional<double> FirstChildLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                                 double h) const {
    return baseline_at(cx, children, w, h);
}

Size CenterLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    return pass_through(cx, children, p);
}

// Centres vertically only; x stays 0 and the width is the measured one. In a height of 20, a child
// of 10 sits at y = 5. A child of 50 would start at -15, so it is held at 0 and its height cut to
// 20.
void CenterLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    auto first = first_of(children);
    if (!first) return;
    const Size s = measured_at(cx, *first, r.width, r.height);
    cx.place_child(*first, Rect{0, clamp0((r.height - s.height) * 0.5), s.width, std::fmin(s.height, r.height)});
}

std::optional<double> CenterLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                             double h) const {
    return baseline_at_measured(cx, children, w, h);
}

// The size comes from the context and not from children, and so place has nothing to do.
Size IntrinsicLayout::measure(LayoutChildren& cx, std::span<const NodeId>, Proposal p) const {
    return cx.intrinsic_size(p);
}

void IntrinsicLayout::place(LayoutChildren&, std::span<const NodeId>, Rect) const {}

Size AlignLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    return pass_through(cx, children, p);
}

void AlignLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    auto first = first_of(children);
    if (!first) return;
    const auto [fx, fy] = alignment_factors(alignment_);
    const Size s = measured_at(cx, *first, r.width, r.height);
    // The spare room is clamped before the factor is applied. Centred in a width of 100, a child
    // of 40 starts at 30, while one of 120 starts at 0 and runs over the far edge only.
    cx.place_child(*first,
                   Rect{clamp0(r.width - s.width) * fx, clamp0(r.height - s.height) * fy, s.width, s.height});
}

std::optional<double> AlignLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                            double h) const {
    auto first = first_of(children);
    if (!first) return std::nullopt;
    const Size s = measured_at(cx, *first, w, h);
    auto b = cx.child_baseline(*first, s.width, s.height);
    if (!b) return std::nullopt;
    // Adds the same vertical offset as place. With h = 50, a centred child 20 high and its
    // baseline at 16, the result is 16 + 15 = 31. The two formulas must change together.
    return *b + clamp0(h - s.height) * alignment_factors(alignment_).fy;
}

// Children are flattened first, so "first" means the first of the flattened list, in place as
// well. When that child sets the size, the others are not measured here; otherwise the result
// takes the largest width and the largest height, which may come from different children.
Size OverlayLayout::measure(LayoutChildren& cx, std::span<const NodeId> children_in, Proposal p) const {
    const std::vector<NodeId> children = flatten_children(cx, children_in);
    if (sized_by_first_) return pass_through(cx, children, p);
    Size out;
    for (NodeId child : children) {
        const Size s = cx.measure_child(child, p);
        out.width = std::fmax(out.width, s.width);
        out.height = std::fmax(out.height, s.height);
    }
    return out;
}

void OverlayLayout::place(LayoutChildren& cx, std::span<const NodeId> children_in, Rect r) const {
    const auto [fx, fy] = alignment_factors(alignment_);
    for (NodeId child : flatten_children(cx, children_in)) {
        const Size s = measured_at(cx, child, r.width, r.height);
        // The spare room is not clamped here, unlike in AlignLayout. Centred in a width of 100, a
        // child of 120 starts at -10 and runs over both edges equally.
        cx.place_child(child, Rect{(r.width - s.width) * fx, (r.height - s.height) * fy, s.width, s.height});
    }
}

// With insets of 10 on each side and a proposed width of 100, the child is offered 80; if it takes
// 70, the result is 90. A dimension left open stays open for the child. A proposal of 15 offers
// the child 0, and the result is still at least 20 wide, more than was proposed.
Size PaddingLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    // Copied out, so the insets stay the same throughout the call even if measuring the child
    // changes them.
    const EdgeInsets insets = *insets_->read();
    const double across = insets.leading + insets.trailing;
    const double down = insets.top + insets.bottom;
    auto first = first_of(children);
    if (!first) return {across, down};
    Proposal inner;
    if (p.width) inner.width = clamp0(*p.width - across);
    if (p.height) inner.height = clamp0(*p.height - down);
    const Size s = cx.measure_child(*first, inner);
    return {s.width + across, s.height + down};
}

void PaddingLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    const EdgeInsets insets = *insets_->read();
    auto first = first_of(children);
    if (!first) return;
    // The offered area shrinks by the insets, but the child keeps the size it measures, which may
    // reach into the trailing or bottom inset.
    const Size s = measured_at(cx, *first, clamp0(r.width - insets.leading - insets.trailing),
                               clamp0(r.height - insets.top - insets.bottom));
    cx.place_child(*first, Rect{insets.leading, insets.top, s.width, s.height});
}

std::optional<double> PaddingLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                              double h) const {
    const EdgeInsets insets = *insets_->read();
    auto b = baseline_at(cx, children, clamp0(w - insets.trailing - insets.leading),
                         clamp0(h - insets.bottom - insets.top));
    if (!b) return std::nullopt;
    // The child counts its baseline from its own top edge, which lies below the top inset.
    return insets.top + *b;
}

// Filling only ever enlarges. A child of 80 offered 200 reports 200, and offered 50 it still
// reports 80. An open dimension has nothing to fill, so the child's own size stands.
Size ExpandLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    Size s = pass_through(cx, children, p);
    if (fill_width_ && p.width) s.width = std::fmax(s.width, *p.width);
    if (fill_height_ && p.height) s.height = std::fmax(s.height, *p.height);
    return s;
}

void ExpandLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    auto first = first_of(children);
    if (!first) return;
    const Size s = measured_at(cx, *first, r.width, r.height);
    cx.place_child(*first, Rect{0, 0, fill_width_ ? r.width : s.width, fill_height_ ? r.height : s.height});
}

std::optional<double> ExpandLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                             double h) const {
    auto first = first_of(children);
    if (!first) return std::nullopt;
    const Size s = measured_at(cx, *first, w, h);
    // Uses the size that place gives the child: the full extent in a filled direction, the
    // measured one otherwise.
    return cx.child_baseline(*first, fill_width_ ? w : s.width, fill_height_ ? h : s.height);
}

Size MaxWidthLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    auto first = first_of(children);
    if (!first) return {};
    const double m = *max_width_->read();
    // With a limit of 300, a proposal of 500 becomes 300, and an open width is also offered as
    // 300, so that text, say, can wrap at the limit. The height is left alone.
    const Size s = cx.measure_child(*first, Proposal{p.width ? std::fmin(*p.width, m) : m, p.height});
    // A child may answer wider than it was offered, so the limit is applied to the result as well.
    return {std::fmin(s.width, m), s.height};
}

void MaxWidthLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    auto first = first_of(children);
    if (!first) return;
    // The rectangle may be wider than the limit, so the limit applies here again.
    const double w = std::fmin(r.width, *max_width_->read());
    const Size s = measured_at(cx, *first, w, r.height);
    cx.place_child(*first, Rect{0, 0, std::fmin(s.width, w), s.height});
}

std::optional<double> MaxWidthLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                               double h) const {
    return baseline_at_measured(cx, children, w, h);
}

Size MinWidthLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    const double m = *min_width_->read();
    auto first = first_of(children);
    // Keeps the minimum width even with no child in it.
    if (!first) return {m, 0.0};
    // An open width stays open, so the child can report its natural size; the minimum is then
    // applied to the result.
    std::optional<double> width;
    if (p.width) width = std::fmax(*p.width, m);
    const Size s = cx.measure_child(*first, Proposal{width, p.height});
    return {std::fmax(s.width, m), s.height};
}

void MinWidthLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    auto first = first_of(children);
    if (!first) return;
    // The child may become wider than the rectangle: with a minimum of 80 and a rectangle of 50 it
    // is placed 80 wide.
    const double w = std::fmax(r.width, *min_width_->read());
    const Size s = measured_at(cx, *first, w, r.height);
    cx.place_child(*first, Rect{0, 0, w, s.height});
}

std::optional<double> MinWidthLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                               double h) const {
    return baseline_at_measured(cx, children, w, h);
}

Size FrameLayout::measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal p) const {
    const auto [width, height] = *size_->read();
    // A fixed dimension replaces the proposed one, while one that is not set passes through. The
    // child's answer counts only for the dimensions that are not fixed, so an oversized child
    // cannot enlarge the frame.
    const Size s = pass_through(cx, children, Proposal{width ? width : p.width, height ? height : p.height});
    return {width.value_or(s.width), height.value_or(s.height)};
}

void FrameLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    // Uses the rectangle received, not the stored size, which may differ if the parent gave
    // another.
    if (auto first = first_of(children)) cx.place_child(*first, Rect{0, 0, r.width, r.height});
}

std::optional<double> FrameLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                            double h) const {
    return baseline_at(cx, children, w, h);
}

Size AspectLayout::measure(LayoutChildren& cx, std::span<const NodeId>, Proposal p) const {
    if (p.width && p.height) {
        const double w = *p.width, h = *p.height;
        // Fits the largest box of the ratio, width over height, into the offer. For a ratio of 2,
        // an offer of 300 by 100 is too wide and gives 200 by 100; 100 by 100 gives 100 by 50. The
        // children have no say in it.
        return w / h > ratio_ ? Size{ratio_ * h, h} : Size{w, w / ratio_};
    }
    if (p.width) return {*p.width, *p.width / ratio_};
    if (p.height) return {ratio_ * *p.height, *p.height};
    // With both dimensions open there is nothing to derive from, so the context's intrinsic size
    // is used.
    return cx.intrinsic_size(p);
}

void AspectLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    for (NodeId child : children) cx.place_child(child, Rect{0, 0, r.width, r.height});
}

std::optional<double> AspectLayout::baseline(LayoutChildren& cx, std::span<const NodeId> children, double w,
                                             double h) const {
    // All children fill the same rectangle, but only the first supplies the baseline.
    return baseline_at(cx, children, w, h);
}

// Reports an empty size whatever is proposed, so the stored size has no effect on the parent's
// layout.
Size StoredSizeLayout::measure(LayoutChildren&, std::span<const NodeId>, Proposal) const { return {}; }

void StoredSizeLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect) const {
    const std::optional<Size> stored = *size_->read();
    // Until a size has been stored the children are not placed at all. Afterwards they get that
    // size, and the rectangle from the parent is ignored.
    if (!stored) return;
    for (NodeId child : children) cx.place_child(child, Rect{0, 0, stored->width, stored->height});
}

}  // namespace yat::core
