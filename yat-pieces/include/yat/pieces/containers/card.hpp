// Cards: a group of pieces on the platform's rounded card surface, spanning the
// width offered to it.
//
// A `Card` is a "yat.container" node with the card chrome (radius 10, content
// clipped) that fills the width horizontally and is as tall as its content; inside
// it a padding of 14 on every edge holds a column of the children, 10 apart. It
// reports no baseline, so a baseline row centres it.
//
// A `SectionCard` is the card of a section of a form or a settings page, with an
// optional header text above it and an optional footer text below it (the footer
// in the secondary colour, indented 12 on both sides). With either, the three stand
// in a column 6 apart; it is the presence of a header or footer that decides, not
// its text. Both texts may be computed and stay current.
//
//     SectionCard(name_row, mail_row).header([] { return tr("account"); });
//
// UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/core/piece/piece.hpp"
#include "yat/pieces/containers/stack.hpp"
#include "yat/pieces/sources/value_source.hpp"

namespace yat::pieces {

struct Card final : core::Piece {
    explicit Card(std::vector<core::BoxedPiece> children_) : children(std::move(children_)) {}
    // The children of a group, as a stack takes them.
    template <class... C>
        requires(!stack_detail::is_one_of<Card, C...>)
    explicit Card(C&&... children_) : children(stack_children(std::forward<C>(children_)...)) {}

    std::vector<core::BoxedPiece> children;  // built in order
    NodeId build(const NodeId& parent) override;  // the card's node
};

struct SectionCard final : core::Piece {
    explicit SectionCard(std::vector<core::BoxedPiece> content_) : content(std::move(content_)) {}
    template <class... C>
        requires(!stack_detail::is_one_of<SectionCard, C...>)
    explicit SectionCard(C&&... content_) : content(stack_children(std::forward<C>(content_)...)) {}

    // A computed header or footer, replacing one set before.
    SectionCard header(std::function<std::string()> text) && {
        header_text = core::bound<std::string>(std::move(text));
        return std::move(*this);
    }
    SectionCard footer(std::function<std::string()> text) && {
        footer_text = core::bound<std::string>(std::move(text));
        return std::move(*this);
    }

    std::vector<core::BoxedPiece> content;
    std::optional<TextSource> header_text;
    std::optional<TextSource> footer_text;
    // The card, or the column around it when there is a header or a footer.
    NodeId build(const NodeId& parent) override;
};

}  // namespace yat::pieces
