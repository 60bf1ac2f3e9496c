// The native settings card of one row: a "yat-piece-settings.row" node drawn by
// the toolkit's own card, its props, and the binding that keeps its two texts.
//
// The card is created with its texts in `CardProps`; afterwards only the texts
// change, always both at once as one `CardTextPatch` (an absent subtitle is the
// empty text, which hides the line). `bind_card_text` makes that binding when the
// title or the subtitle is computed: its first run only records the pair, since
// the node was created with it; every later run of the sources sends the pair
// again, without comparing, because the card itself leaves an unchanged line
// alone.
//
//     const NodeId card = core::append_native_child(parent, row_card_kind, core::PropsRef::of(props), params);
//     bind_card_text(card, row.label, row.detail);
//
// UI thread only; the binding ends with the owner current when it is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yat/base/keys.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/effect.hpp"

namespace yat::piece_settings {

inline constexpr std::string_view row_card_kind = "yat-piece-settings.row";

struct CardProps {
    std::string title;     // empty hides the first line
    std::string subtitle;  // empty hides the second line
    std::uint32_t glyph = 0;  // the trailing symbol's code point, 0 for none
    bool clickable = false;   // a click comes back as a tap on the node
    bool destructive = false;  // the title in the critical colour

    friend bool operator==(const CardProps&, const CardProps&) = default;
};

struct CardTextPatch {
    std::string title;
    std::string subtitle;

    friend bool operator==(const CardTextPatch&, const CardTextPatch&) = default;
};

// None when both texts are fixed: nothing will ever change.
std::optional<reactive::NodeKey> bind_card_text(NodeId card, pieces::TextSource title,
                                                std::optional<pieces::TextSource> subtitle);

}  // namespace yat::piece_settings
