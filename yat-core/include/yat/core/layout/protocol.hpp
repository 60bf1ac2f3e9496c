// The layout protocol: how a node's layout object sizes and places its children.
//
// Every node of the tree owns a `Layout`. The tree's layout pass asks it to
// measure the node for a `Proposal`, to place the node's children inside the
// rectangle the node finally received (always starting at (0, 0)), and to answer
// the node's text baseline. A layout never touches native views: it reaches its
// children only through the `LayoutChildren` accessor the tree hands to each call,
// which caches child measurements and mirrors rectangles in right-to-left layout.
//
// The values (`Proposal`, `Size`, `Rect`, `EdgeInsets`, `LayoutParams`) are the
// core's plain records; this header adds the two interfaces. All arithmetic is in
// f64 logical units. Every maximum and minimum ignores a NaN operand (`std::fmax`/`std::fmin`, never `std::max`, whose NaN result depends on
// argument order); "clamped at 0" is `std::fmax(x, 0.0)`.
//
// Layout runs on the UI thread only. Layout objects are shared and immutable while
// installed, except for the shared cells some of them read.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/layout/geometry.hpp"
#include "yat/core/layout/layout_params.hpp"

namespace yat::core {

// Sets a node's layout bits as `TreeHost::set_layout_bits` does: the low 16 bits
// replace `value` unless 0, bits 16-23 and 24-31 replace `first` and `second`
// unless 255, bit 32 is the flag.
void apply_layout_bits(LayoutBits& target, std::uint64_t bits) noexcept;

// The child accessor the tree implements for every layout call. A stale child id
// measures (0, 0), has default parameters, no children and no baseline.
class LayoutChildren {
public:
    virtual Size measure_child(NodeId child, Proposal proposal) = 0;
    // Mirrored horizontally within the container's width in right-to-left layout.
    virtual void place_child(NodeId child, Rect rect) = 0;
    virtual void place_child_unmirrored(NodeId child, Rect rect) = 0;
    virtual LayoutParams child_params(NodeId child) = 0;
    virtual std::vector<NodeId> child_children(NodeId child) = 0;
    // The native intrinsic size of the node being laid out; (0, 0) without a view.
    virtual Size intrinsic_size(Proposal proposal) = 0;
    virtual std::optional<double> child_baseline(NodeId child, double width, double height) = 0;
    // The scrollable content size of the node being laid out.
    virtual void set_content_size(double width, double height) = 0;
    virtual double scroll_bar_inset(bool vertical) = 0;
    // Told when a stack's content does not fit its extent.
    virtual void report_overflow(double content, double available) = 0;

protected:
    ~LayoutChildren() = default;
};

class Layout {
public:
    virtual ~Layout() = default;
    virtual Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const = 0;
    virtual void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const = 0;
    virtual std::optional<double> baseline(LayoutChildren& cx, std::span<const NodeId> children, double width,
                                           double height) const;
    // Whether `place` reads what the tree does not mark when it changes (a
    // shared cell its piece writes, a native control it lays out): the pass
    // then places the node's children every time. Otherwise a node in the slot
    // it had, with no change marked in it or below it since, is not placed
    // again, nor is anything below it. The trap: a layout whose placing reads
    // such a value without saying so here keeps its children where they were.
    virtual bool places_by_unmarked_state() const { return false; }
};

// A value a layout reads and its piece may change while the layout is installed.
// Reading it while it is being written is the standard borrow failure.
template <class T>
using SharedCell = std::shared_ptr<Guarded<T>>;

template <class T>
SharedCell<T> make_shared_cell(T value) {
    return std::make_shared<Guarded<T>>(std::move(value));
}

// The children a stack, flow or overlay lays out: each transparent child is
// replaced, recursively, by its own children, depth first, order kept.
std::vector<NodeId> flatten_children(LayoutChildren& cx, std::span<const NodeId> children);

// ---- Child measures the layouts share (results in child order) ----------------------

// Each child's size under a proposal with neither width nor height.
std::vector<Size> child_ideal_sizes(LayoutChildren& cx, std::span<const NodeId> children);
// Each child at exactly `width`: that width, with the height it measures under it.
std::vector<Size> child_sizes_at_width(LayoutChildren& cx, std::span<const NodeId> children, double width);
// The baselines of the children in [first, end) at their computed sizes; `sizes`
// runs parallel to `children`.
std::vector<std::optional<double>> child_baselines(LayoutChildren& cx, std::span<const NodeId> children,
                                                   std::span<const Size> sizes, std::size_t first, std::size_t end);
// Each child's share of free width: 0 unless it fills horizontally and is not a
// spacer; then its weight when above 0, else 1 (a NaN weight too).
std::vector<double> child_grow_weights(LayoutChildren& cx, std::span<const NodeId> children);

inline double clamp0(double x) noexcept { return std::fmax(x, 0.0); }

}  // namespace yat::core
