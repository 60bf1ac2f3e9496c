// Small layouts that wrap one child or lay all children on top of each other.
//
// The origin layout of roots, pages, structural regions and spacers; the layouts
// behind the decorators (fill, align, overlay, padding, expand, minimum and maximum
// width, fixed frame); aspect fit for images; the centring layout of outline cells;
// the intrinsic layout of native leaves; and the stored-size layout of navigation
// pieces that size their content themselves.
//
// "First child" is the first of the node's children as given: these layouts do not
// flatten transparent children, except the overlay. "Pass-through" measure answers
// the first child's size for the same proposal, (0, 0) without children.
#pragma once

#include <cstdint>

#include "yat/core/layout/protocol.hpp"

namespace yat::core {

// A point of a box: 0 top leading, 1 top, 2 top trailing, 3 leading, 4 center,
// 5 trailing, 6 bottom leading, 7 bottom, 8 bottom trailing.
enum class BoxAlignment : std::uint8_t {
    top_leading = 0,
    top = 1,
    top_trailing = 2,
    leading = 3,
    center = 4,
    trailing = 5,
    bottom_leading = 6,
    bottom = 7,
    bottom_trailing = 8,
};

// Horizontal and vertical factors of an alignment (0, 0.5 or 1); a value past 8
// reads as top leading.
struct AlignmentFactors {
    double fx = 0.0;
    double fy = 0.0;
};
AlignmentFactors alignment_factors(BoxAlignment alignment) noexcept;

class OriginLayout final : public Layout {
public:
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    // The child's, placed as it is: a region lines up on its content's text.
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;
};

// The first child takes the whole rectangle (also the size-observing decorator).
class FillLayout final : public Layout {
public:
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;
};

// The context-menu wrapper: the decorated piece (its first child) takes the whole
// rectangle; every further child, the menu overlay's region, is placed at the
// origin with no size, so it never moves the piece or takes room beside it.
class FirstChildLayout final : public Layout {
public:
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;
};

// Outline cells: the content centred vertically.
class CenterLayout final : public Layout {
public:
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;
};

// Native leaves: their own native size; nothing to place.
class IntrinsicLayout final : public Layout {
public:
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
};

class AlignLayout final : public Layout {
public:
    explicit AlignLayout(BoxAlignment alignment) : alignment_(alignment) {}
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;

private:
    BoxAlignment alignment_;
};

// All (flattened) children on top of each other; a child larger than the rectangle
// overhangs evenly instead of being clamped.
class OverlayLayout final : public Layout {
public:
    OverlayLayout(bool sized_by_first, BoxAlignment alignment) : sized_by_first_(sized_by_first), alignment_(alignment) {}
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;

private:
    bool sized_by_first_;
    BoxAlignment alignment_;
};

// The insets live in a cell a bound padding updates.
class PaddingLayout final : public Layout {
public:
    explicit PaddingLayout(EdgeInsets insets) : insets_(make_shared_cell(insets)) {}
    explicit PaddingLayout(SharedCell<EdgeInsets> insets) : insets_(std::move(insets)) {}
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;

private:
    SharedCell<EdgeInsets> insets_;
};

// The expand wrapper; its node carries weight 1 and the same fill flags.
class ExpandLayout final : public Layout {
public:
    ExpandLayout(bool fill_width, bool fill_height) : fill_width_(fill_width), fill_height_(fill_height) {}
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;

private:
    bool fill_width_;
    bool fill_height_;
};

// The bound lives in a cell its decorator may update.
class MaxWidthLayout final : public Layout {
public:
    explicit MaxWidthLayout(SharedCell<double> max_width) : max_width_(std::move(max_width)) {}
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;

private:
    SharedCell<double> max_width_;
};

class MinWidthLayout final : public Layout {
public:
    explicit MinWidthLayout(SharedCell<double> min_width) : min_width_(std::move(min_width)) {}
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;

private:
    SharedCell<double> min_width_;
};

// A fixed width and/or height, in a cell a bound size updates.
struct FrameSize {
    std::optional<double> width;
    std::optional<double> height;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

class FrameLayout final : public Layout {
public:
    FrameLayout(std::optional<double> width, std::optional<double> height)
        : size_(make_shared_cell(FrameSize{width, height})) {}
    explicit FrameLayout(SharedCell<FrameSize> size) : size_(std::move(size)) {}
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;

private:
    SharedCell<FrameSize> size_;
};

// Images: the largest box of the ratio (width ÷ height) inside the proposal.
class AspectLayout final : public Layout {
public:
    explicit AspectLayout(double ratio) : ratio_(ratio) {}
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;

private:
    double ratio_;
};

// Measures (0, 0); places every child at the size its navigation piece stored.
class StoredSizeLayout final : public Layout {
public:
    explicit StoredSizeLayout(SharedCell<std::optional<Size>> size) : size_(std::move(size)) {}
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    bool places_by_unmarked_state() const override { return true; }

private:
    SharedCell<std::optional<Size>> size_;
};

}  // namespace yat::core
