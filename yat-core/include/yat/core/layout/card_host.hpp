// Content presented as a card floating over a dimmed backdrop.
//
// `append_container` builds a host under the parent, with a backdrop filling it
// and the card centred on it, then lets the content build itself inside the card.
// The card keeps its base size (640 x 620, wide 1040 x 880) where the host leaves
// room: a margin of 20 points left and right and 40 above and below while that
// leaves at least 320 x 300, never larger than the host.
#pragma once

#include <functional>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/layout/protocol.hpp"

namespace yat::core {

struct CardRequest {
    std::move_only_function<void(NodeId card)> content;  // called once
    bool wide = false;
};

// The backdrop fills the host; the card (the second child) gets its card frame.
class CardLayout final : public Layout {
public:
    explicit CardLayout(bool wide) : wide_(wide) {}
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    // The card's frame in a host of the given size, relative to the host.
    static Rect card_frame(bool wide, double width, double height);

private:
    bool wide_;
};

// Every child fills the whole rectangle.
class CardOverlayLayout final : public Layout {
public:
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
};

// Builds host, backdrop and card under the parent, runs the content with the
// card, and answers the host. Fails as node creation does; a failing content
// leaves the three nodes in the tree.
NodeId append_container(CardRequest request, const NodeId& parent);

}  // namespace yat::core
