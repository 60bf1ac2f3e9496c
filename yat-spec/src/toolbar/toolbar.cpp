/*
 * Applies one change to the first toolbar item with the matching id and reports whether the item
 * could take it. The variant of the change selects a branch at compile time, and the branch then
 * checks that the item's kind supports it. Whenever the result is false, the items are left as
 * they were.
 */
#include "yat/spec/toolbar.hpp"

#include <algorithm>

namespace yat::spec {

bool apply_toolbar_item_update(const ToolbarUpdate& update, std::vector<ToolbarItem>& items) {
    const auto it = std::ranges::find(items, update.id, &ToolbarItem::id);
    if (it == items.end()) return false;
    ToolbarItem& item = *it;
    using Kind = ToolbarItemKind;
    using U = ToolbarUpdate;
    // Null unless the item is a search field; the branches for focus, text, suggestions and
    // placeholder all rely on this one look-up.
    auto* search = std::get_if<Kind::SearchField>(&item.kind.value);
    return std::visit(
        [&](const auto& change) -> bool {
            using C = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<C, U::FocusItem>) {
                // Nothing is stored for focus; the result only tells the caller that the item can
                // take it.
                return search != nullptr;
            } else if constexpr (std::is_same_v<C, U::SetText>) {
                if (!search) return false;
                search->text = change.text;
                return true;
            } else if constexpr (std::is_same_v<C, U::SetChecked>) {
                auto* toggle = std::get_if<Kind::ToggleButton>(&item.kind.value);
                if (!toggle) return false;
                toggle->checked = change.checked;
                return true;
            } else if constexpr (std::is_same_v<C, U::SetSelected>) {
                auto* segmented = std::get_if<Kind::Segmented>(&item.kind.value);
                // The index must name an existing segment, so an empty segment list refuses every
                // index.
                if (!segmented || change.index >= segmented->segments.size()) return false;
                segmented->selected = change.index;
                return true;
            } else if constexpr (std::is_same_v<C, U::SetEnabled>) {
                item.enabled = change.enabled;
                return true;
            } else if constexpr (std::is_same_v<C, U::SetSuggestions>) {
                if (!search) return false;
                search->suggestions = change.suggestions;
                return true;
            } else if constexpr (std::is_same_v<C, U::SetLabel>) {
                item.label = change.label;
                item.tooltip = change.tooltip;
                return true;
            } else {
                // This branch takes whatever alternative is left, so a new kind of change needs
                // its own branch above.
                if (!search) return false;
                search->placeholder = change.placeholder;
                return true;
            }
        },
        update.change);
}

}  // namespace yat::spec
