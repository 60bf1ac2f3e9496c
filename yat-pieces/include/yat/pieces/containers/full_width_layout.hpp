// `FullWidthLayout`: a single child stretched to the width offered, at the height
// it needs for that width. The layout of full-width rows and of cards' content.
//
// It measures the child with the proposed width and no height, and answers at
// least the proposed width (the child's own width when none is proposed, the
// proposed one when the child's is not a number). No state; shared freely.
#pragma once

#include "yat/core/layout/protocol.hpp"

namespace yat::pieces {

class FullWidthLayout final : public core::Layout {
public:
    core::Size measure(core::LayoutChildren& cx, std::span<const NodeId> children,
                       core::Proposal proposal) const override;
    void place(core::LayoutChildren& cx, std::span<const NodeId> children, core::Rect rect) const override;
};

}  // namespace yat::pieces
