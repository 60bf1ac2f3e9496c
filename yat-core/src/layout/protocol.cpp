/*
 * Helpers shared by the layouts, plus the default baseline and the decoding of packed layout bits.
 * The child helpers query a LayoutChildren context and return one entry per child in order, so
 * results can be matched by index. Layouts that use flatten_children must run it first and index
 * into its result, not into the original children.
 */
#include "yat/core/layout/protocol.hpp"

namespace yat::core {

// Bits 0 to 15 hold value, 16 to 23 first, 24 to 31 second and bit 32 the flag. A value of 0 and a
// first or second of 255 mean "leave as it is", but the flag is overwritten each time. So
// 0x1FFFF0000 changes nothing except setting the flag.
void apply_layout_bits(LayoutBits& target, std::uint64_t bits) noexcept {
    const auto low = static_cast<std::uint16_t>(bits & 0xFFFF);
    const auto first_bits = static_cast<std::uint8_t>((bits >> 16) & 0xFF);
    const auto second_bits = static_cast<std::uint8_t>((bits >> 24) & 0xFF);
    if (low != 0) target.value = low;
    if (first_bits != 255) target.first = first_bits;
    if (second_bits != 255) target.second = second_bits;
    target.flag = ((bits >> 32) & 1) != 0;
}

std::optional<double> Layout::baseline(LayoutChildren&, std::span<const NodeId>, double, double) const {
    return std::nullopt;
}

namespace {

// Replaces a transparent node by its children, at any depth and in the same position; one without
// children vanishes.
void flatten_into(LayoutChildren& cx, std::span<const NodeId> children, std::vector<NodeId>& out) {
    for (NodeId child : children) {
        if (cx.child_params(child).transparent) {
            const std::vector<NodeId> inner = cx.child_children(child);
            flatten_into(cx, inner, out);
        } else {
            out.push_back(child);
        }
    }
}

}  // namespace

std::vector<NodeId> flatten_children(LayoutChildren& cx, std::span<const NodeId> children) {
    std::vector<NodeId> out;
    out.reserve(children.size());
    flatten_into(cx, children, out);
    return out;
}

std::vector<Size> child_ideal_sizes(LayoutChildren& cx, std::span<const NodeId> children) {
    std::vector<Size> sizes;
    sizes.reserve(children.size());
    for (NodeId child : children) sizes.push_back(cx.measure_child(child, Proposal{}));
    return sizes;
}

std::vector<Size> child_sizes_at_width(LayoutChildren& cx, std::span<const NodeId> children, double width) {
    std::vector<Size> sizes;
    sizes.reserve(children.size());
    // Keeps the requested width even if the child reports another, so that cells stay equal.
    for (NodeId child : children) sizes.push_back({width, cx.measure_child(child, Proposal{width, std::nullopt}).height});
    return sizes;
}

// Children and sizes are indexed from the full list, but the result starts at 0: the entry for
// child i is at i - first.
std::vector<std::optional<double>> child_baselines(LayoutChildren& cx, std::span<const NodeId> children,
                                                   std::span<const Size> sizes, std::size_t first, std::size_t end) {
    std::vector<std::optional<double>> baselines;
    baselines.reserve(end - first);
    for (std::size_t i = first; i < end; ++i)
        baselines.push_back(cx.child_baseline(children[i], sizes[i].width, sizes[i].height));
    return baselines;
}

std::vector<double> child_grow_weights(LayoutChildren& cx, std::span<const NodeId> children) {
    std::vector<double> weights;
    weights.reserve(children.size());
    for (NodeId child : children) {
        const LayoutParams p = cx.child_params(child);
        const bool grows = p.fills_width == 1 && p.is_spacer == 0;
        // A child that does not grow gets 0; one that does gets at least some share, since a
        // weight that is not positive counts as 1.
        weights.push_back(!grows ? 0.0 : p.weight > 0.0 ? p.weight : 1.0);
    }
    return weights;
}

}  // namespace yat::core
