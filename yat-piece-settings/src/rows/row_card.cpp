/*
 * Keeps the title and subtitle of a card that already exists in step with computed texts, by
 * patching its props from a change effect.
 */
#include "yat/piece_settings/row_card.hpp"

#include <utility>

#include "yat/core/tree/props.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/binding_effect.hpp"

namespace yat::piece_settings {

std::optional<reactive::NodeKey> bind_card_text(NodeId card, pieces::TextSource title,
                                                std::optional<pieces::TextSource> subtitle) {
    // Two fixed texts need no effect. One computed text is enough to create it, and each patch
    // then carries both texts, with an empty string for an absent subtitle.
    if (!pieces::is_computed(title) && !(subtitle && pieces::is_computed(*subtitle))) return std::nullopt;
    return reactive::create_change_effect(
        [title = std::move(title), subtitle = std::move(subtitle)] {
            return CardTextPatch{pieces::read(title), subtitle ? pieces::read(*subtitle) : std::string()};
        },
        [card](const CardTextPatch& texts) {
            // The card's lines can wrap differently: its row is measured again.
            core::with_tree([&](core::TreeHost& tree) { tree.update_props(card, core::BoxedProps::make(texts), true); });
        });
}

}  // namespace yat::piece_settings
