/*
 * Stretches its first child to the full width at the height the child asks for, ignoring further
 * children.
 */
#include "yat/pieces/containers/full_width_layout.hpp"

#include <cmath>

namespace yat::pieces {

core::Size FullWidthLayout::measure(core::LayoutChildren& cx, std::span<const NodeId> children,
                                    core::Proposal proposal) const {
    if (children.empty()) return core::Size{proposal.width ? std::fmax(*proposal.width, 0.0) : 0.0, 0.0};
    const core::Size child = cx.measure_child(children.front(), core::Proposal{proposal.width, std::nullopt});
    // A child wider than the offer wins: offered 200, a child of 240 reports 240, while one of 120
    // reports 200.
    const double width = proposal.width ? std::fmax(*proposal.width, child.width) : child.width;
    return core::Size{width, child.height};
}

void FullWidthLayout::place(core::LayoutChildren& cx, std::span<const NodeId> children, core::Rect rect) const {
    if (children.empty()) return;
    // The height is asked for again at the final width, because it may depend on it; the rect's
    // own height is not used.
    const core::Size child = cx.measure_child(children.front(), core::Proposal{rect.width, std::nullopt});
    cx.place_child(children.front(), core::Rect{0.0, 0.0, rect.width, child.height});
}

}  // namespace yat::pieces
