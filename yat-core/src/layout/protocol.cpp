#include "yat/core/layout/protocol.hpp"

namespace yat::core {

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

}  // namespace yat::core
