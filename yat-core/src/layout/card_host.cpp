/*
 * Builds a card shown over its parent and computes where that card sits. append_container creates
 * a host that fills the parent, then adds a dimming backdrop and a clipped card to it in that
 * order. CardLayout depends on the order: it gives the first child the full rect and the second
 * the centred card_frame. Both inner containers use CardOverlayLayout, which stretches its
 * children over the same rect.
 */
#include "yat/core/layout/card_host.hpp"

#include <algorithm>
#include <cmath>

#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"

namespace yat::core {

namespace {

// Takes the offered size as it is; a side without a proposal counts as 0, so these containers
// never ask for room of their own.
Size proposed(Proposal proposal) { return {proposal.width.value_or(0.0), proposal.height.value_or(0.0)}; }

// Below a side that is not a number the card keeps its size before fitting.
double fit(double size, double host) { return std::isnan(host) ? size : std::min(size, host); }

LayoutParams filling() {
    LayoutParams params;
    params.fills_width = 1;
    params.fills_height = 1;
    return params;
}

}  // namespace

Size CardLayout::measure(LayoutChildren&, std::span<const NodeId>, Proposal proposal) const { return proposed(proposal); }

Rect CardLayout::card_frame(bool wide, double width, double height) {
    const double base_width = wide ? 1040.0 : 640.0;
    const double base_height = wide ? 880.0 : 620.0;
    // Leaves 20 on each side until the base size or the minimum of 320 takes over: a wide card in
    // 800 gets 760. In a host of 300 the minimum would stick out, so fit cuts it to 300.
    const double w = fit(std::min(base_width, std::max(320.0, width - 40.0)), width);
    const double h = fit(std::min(base_height, std::max(300.0, height - 80.0)), height);
    // Rounding the origin down keeps the card on whole units when the spare room is odd.
    return {std::floor((width - w) / 2.0), std::floor((height - h) / 2.0), w, h};
}

void CardLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const {
    if (children.empty()) return;
    cx.place_child(children[0], rect);
    if (children.size() < 2) return;
    const Rect card = card_frame(wide_, rect.width, rect.height);
    // card_frame works from a zero origin, so the rect's own origin is added here.
    cx.place_child(children[1], Rect{rect.x + card.x, rect.y + card.y, card.width, card.height});
}

Size CardOverlayLayout::measure(LayoutChildren&, std::span<const NodeId>, Proposal proposal) const {
    return proposed(proposal);
}

void CardOverlayLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const {
    for (NodeId child : children) cx.place_child(child, rect);
}

NodeId append_container(CardRequest request, const NodeId& parent) {
    const LayoutParams params = filling();
    const ContainerProps host_style{};
    const NodeId host = append_child_with_handlers(parent, "yat.container", PropsRef::of(host_style),
                                                   std::make_shared<CardLayout>(request.wide), params, true);

    ContainerProps backdrop_style;
    backdrop_style.background = spec::Paint(spec::Color::rgba(0, 0, 0, 0.32));
    append_child_with_handlers(host, "yat.container", PropsRef::of(backdrop_style),
                               std::make_shared<CardOverlayLayout>(), params, false);

    ContainerProps card_style;
    card_style.corner_radius = 12.0;
    card_style.chrome = ContainerChrome::Page;
    card_style.clip = true;
    const NodeId card = append_child_with_handlers(host, "yat.container", PropsRef::of(card_style),
                                                   std::make_shared<CardOverlayLayout>(), params, true);

    // The callback runs last, when the card is already attached, and may be empty.
    auto content = std::move(request.content);
    if (content) content(card);
    return host;
}

}  // namespace yat::core
