#include "yat/core/toolbar/diff.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "toolbar/queries.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/log.hpp"
#include "yat/base/longest_increasing_run.hpp"

namespace yat::core {

namespace {

using spec::ToolbarItem;
using Kind = spec::ToolbarItemKind;
using Update = spec::ToolbarUpdate;

// The item with every piece of state at its resting value.
ToolbarItem shape_of(ToolbarItem item) {
    item.label.clear();
    item.tooltip.reset();
    item.enabled = true;
    std::visit(
        [](auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Kind::ToggleButton>) {
                kind.checked = false;
            } else if constexpr (std::is_same_v<K, Kind::SearchField>) {
                kind.text.clear();
                kind.placeholder.clear();
                kind.suggestions.clear();
            } else if constexpr (std::is_same_v<K, Kind::Segmented>) {
                kind.selected = 0;
            }
        },
        item.kind.value);
    return item;
}

// The field updates that bring the kept item `was` to `now`, in the order the
// native bar takes them.
void field_updates(const ToolbarItem& was, const ToolbarItem& now, std::vector<Update>& out) {
    const auto send = [&](Update::Change change) { out.push_back({now.id, std::move(change)}); };
    if (const auto* toggle = std::get_if<Kind::ToggleButton>(&now.kind.value)) {
        if (toggle->checked != std::get<Kind::ToggleButton>(was.kind.value).checked)
            send(Update::SetChecked{toggle->checked});
    } else if (const auto* search = std::get_if<Kind::SearchField>(&now.kind.value)) {
        const auto& old = std::get<Kind::SearchField>(was.kind.value);
        if (search->text != old.text) send(Update::SetText{search->text});
        if (search->suggestions != old.suggestions) send(Update::SetSuggestions{search->suggestions});
        if (search->placeholder != old.placeholder) send(Update::SetPlaceholder{search->placeholder});
    } else if (const auto* segmented = std::get_if<Kind::Segmented>(&now.kind.value)) {
        if (segmented->selected != std::get<Kind::Segmented>(was.kind.value).selected)
            send(Update::SetSelected{segmented->selected});
    }
    if (now.label != was.label || now.tooltip != was.tooltip) send(Update::SetLabel{now.label, now.tooltip});
    if (now.enabled != was.enabled) send(Update::SetEnabled{now.enabled});
}

}  // namespace

std::uint8_t toolbar_placement_rank(std::uint8_t placement) noexcept {
    switch (placement) {
        case 1: return 0;
        case 2: return 1;
        case 0: return 2;
        case 3: return 3;
        default: return 4;
    }
}

std::vector<ToolbarItem> arrange_toolbar_items(std::vector<ToolbarItem> items) {
    std::ranges::stable_sort(items, {}, [](const ToolbarItem& item) { return toolbar_placement_rank(item.placement); });
    std::unordered_set<std::string> seen;
    std::vector<ToolbarItem> kept;
    kept.reserve(items.size());
    for (ToolbarItem& item : items) {
        if (!seen.insert(item.id).second) {
            YAT_LOG(warn, "yat_core::toolbar",
                    "toolbar item id {} appears twice in one window's bar; only the first is shown "
                    "(docs/toolbars.md: ids are unique within a bar)",
                    debug_quoted(item.id));
            continue;
        }
        kept.push_back(std::move(item));
    }
    return kept;
}

bool same_toolbar_shape(const ToolbarItem& a, const ToolbarItem& b) { return shape_of(a) == shape_of(b); }

ToolbarDiff diff_toolbar(std::span<const ToolbarItem> old_items, std::span<const ToolbarItem> new_items) {
    // Each new item's match: the first old item with its id, when the shapes agree.
    std::vector<std::optional<std::size_t>> old_positions(new_items.size());
    std::vector<std::size_t> matched;  // new indexes with a match, in new order
    std::vector<std::uint64_t> matched_old;
    for (std::size_t j = 0; j < new_items.size(); ++j) {
        const auto it = std::ranges::find(old_items, new_items[j].id, &ToolbarItem::id);
        if (it == old_items.end() || !same_toolbar_shape(*it, new_items[j])) continue;
        old_positions[j] = static_cast<std::size_t>(it - old_items.begin());
        matched.push_back(j);
        matched_old.push_back(*old_positions[j]);
    }
    std::vector<std::size_t> kept;
    for (std::size_t at : longest_increasing_run(matched_old)) kept.push_back(matched[at]);

    ToolbarDiff diff;
    diff.changes = toolbar_removals(old_items, kept, old_positions);
    std::vector<bool> stays(new_items.size(), false);
    for (std::size_t j : kept) stays[j] = true;
    for (std::size_t j = 0; j < new_items.size(); ++j)
        if (!stays[j])
            diff.changes.push_back({ToolbarChange::InsertItem{new_items[j], static_cast<std::uint32_t>(j)}});
    for (std::size_t j : kept) field_updates(old_items[*old_positions[j]], new_items[j], diff.updates);
    return diff;
}

}  // namespace yat::core
