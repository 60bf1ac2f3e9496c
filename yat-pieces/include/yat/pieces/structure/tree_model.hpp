// The tree index over a flat item list: `TreeModel` links, by row id, each item to
// its parent and each parent to its children in item order, so an outline asks
// for a row's children, parent, item or depth without walking the list.
// `TreeState<Item>` keeps the application's three functions (items, key, parent
// key), the items of the last rebuild and their model; a rebuild replaces both
// whole, never edits them.
//
// A row id is `hash_str_default` of the item's key, so ids are stable across
// runs and threads. A parent key naming no item puts the item at the root. Items
// come from synced documents, so parent links may form cycles: a rebuild breaks
// each one by placing its first item (in item order) at the root, so every walk
// up the parent links ends; a forest is left as it is.
//
//     TreeState<Task> tree(items, [](const Task& t) { return t.id; }, [](const Task& t) { return t.parent; });
//     tree.from_items();
//     auto rows = tree.visible_rows([&](std::uint64_t id) { return open.contains(id); });
//
// The one trap: the three functions run before either cell is borrowed, but a
// function that queries or rebuilds the same state from inside a query is the
// standard borrow failure. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/siphash.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {

// One row of a rebuild: its id and its parent's (none at the root).
struct TreeRowLink {
    std::uint64_t id = 0;
    std::optional<std::uint64_t> parent;
    friend bool operator==(const TreeRowLink&, const TreeRowLink&) = default;
};

// Where a row sits: at the root, under a parent, or not in the model at all.
struct TreeParent {
    enum class Kind : std::uint8_t { Root, Child, Unknown };
    Kind kind = Kind::Unknown;
    std::uint64_t parent = 0;  // for `Child`

    static TreeParent root() { return {Kind::Root, 0}; }
    static TreeParent child_of(std::uint64_t id) { return {Kind::Child, id}; }
    static TreeParent unknown() { return {}; }
    friend bool operator==(const TreeParent&, const TreeParent&) = default;
};

// A visible row of an outline: its id and its depth (0 at the root; wraps).
struct VisibleTreeRow {
    std::uint64_t id = 0;
    std::uint16_t depth = 0;
    friend bool operator==(const VisibleTreeRow&, const VisibleTreeRow&) = default;
};

class TreeModel {
public:
    // Links the items (ids and parent ids in item order); cycles are broken here.
    static TreeModel link(const std::vector<std::uint64_t>& ids,
                          const std::vector<std::optional<std::uint64_t>>& parent_ids);

    std::vector<TreeRowLink> row_links() const;
    const std::vector<std::uint64_t>& order() const noexcept { return order_; }
    std::uint64_t child_count(std::optional<std::uint64_t> parent) const;
    std::optional<std::uint64_t> child_at(std::optional<std::uint64_t> parent, std::uint64_t position) const;
    TreeParent parent_of(std::uint64_t id) const;
    std::optional<std::size_t> position_of(std::uint64_t id) const;

private:
    const std::vector<std::uint64_t>* children_of(std::optional<std::uint64_t> parent) const;

    std::vector<std::uint64_t> order_;
    std::vector<std::uint64_t> roots_;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>, RandomSipHasher> children_;
    std::unordered_map<std::uint64_t, std::optional<std::uint64_t>, RandomSipHasher> parents_;
    std::unordered_map<std::uint64_t, std::size_t, RandomSipHasher> index_;
};

// The rows an outline shows, depth first in child order: a row's children follow
// it only while `expanded` holds for it. The walk keeps its own stack, so a chain
// of any depth is fine, and it never enters a row already on its way down.
std::vector<VisibleTreeRow> visible_tree_rows(const TreeModel& model, const std::function<bool(std::uint64_t)>& expanded);

// A row's ancestors by id, nearest first; ends at the root or an unknown id.
std::vector<std::uint64_t> tree_ancestors(const TreeModel& model, std::uint64_t id);

// Ids sorted shallower first, stably (the depth order of `sort_by_depth`): every
// row after its ancestors.
void sort_tree_rows(const TreeModel& model, std::vector<std::uint64_t>& ids);

// A row's own reactive copy of its item and key.
template <class Item>
struct TreeRowSignals {
    reactive::Signal<Item> item;
    reactive::Signal<std::string> key;
};

template <class Item>
class TreeState {
public:
    using ItemsFn = std::function<std::vector<Item>()>;
    using KeyFn = std::function<std::string(const Item&)>;
    using ParentFn = std::function<std::optional<std::string>(const Item&)>;

    TreeState(ItemsFn items, KeyFn key, ParentFn parent)
        : items_fn_(std::move(items)), key_fn_(std::move(key)), parent_fn_(std::move(parent)) {}

    // Reads the items (tracked by the running effect) and replaces items and model.
    std::vector<TreeRowLink> from_items() {
        std::vector<Item> items = items_fn_();
        std::vector<std::uint64_t> ids;
        std::vector<std::optional<std::uint64_t>> parents;
        ids.reserve(items.size());
        parents.reserve(items.size());
        for (const Item& item : items) {
            ids.push_back(hash_str_default(key_fn_(item)));
            std::optional<std::string> parent = parent_fn_(item);
            parents.push_back(parent ? std::optional<std::uint64_t>(hash_str_default(*parent)) : std::nullopt);
        }
        TreeModel model = TreeModel::link(ids, parents);
        std::vector<TreeRowLink> links = model.row_links();
        // The old items and model go after the borrows end: an item's destructor
        // may reach back into the runtime.
        std::vector<Item> old_items = std::exchange(*items_.write(), std::move(items));
        TreeModel old_model = std::exchange(*model_.write(), std::move(model));
        return links;
    }

    std::uint64_t child_count(std::optional<std::uint64_t> parent) const {
        return model_.read()->child_count(parent);
    }
    std::optional<std::uint64_t> child_at(std::optional<std::uint64_t> parent, std::uint64_t position) const {
        return model_.read()->child_at(parent, position);
    }
    TreeParent parent_of(std::uint64_t id) const { return model_.read()->parent_of(id); }

    std::optional<std::string> key_of(std::uint64_t id) const {
        std::optional<Item> item = item_copy(id);
        if (!item) return std::nullopt;
        return key_fn_(*item);
    }
    // Signals created under the current owner; none for an unknown id.
    std::optional<TreeRowSignals<Item>> item_of(std::uint64_t id) const {
        std::optional<Item> item = item_copy(id);
        if (!item) return std::nullopt;
        std::string key = key_fn_(*item);
        return TreeRowSignals<Item>{reactive::create_signal(std::move(*item)), reactive::create_signal(std::move(key))};
    }
    // Points a row's signals at the item the id names now: key first, then item.
    void refresh_row(const TreeRowSignals<Item>& row, std::uint64_t id) const {
        std::optional<Item> item = item_copy(id);
        if (!item) return;
        row.key.set(key_fn_(*item));
        row.item.set(std::move(*item));
    }

    std::uint64_t depth(std::uint64_t id) const { return tree_ancestors(*model_.read(), id).size(); }
    bool cmp_order(std::uint64_t a, std::uint64_t b) const { return depth(a) < depth(b); }
    std::vector<std::uint64_t> ancestors(std::uint64_t id) const { return tree_ancestors(*model_.read(), id); }
    void sort_parents_first(std::vector<std::uint64_t>& ids) const { sort_tree_rows(*model_.read(), ids); }
    std::vector<VisibleTreeRow> visible_rows(const std::function<bool(std::uint64_t)>& expanded) const {
        // `expanded` may query the state: the model is only read meanwhile.
        return visible_tree_rows(*model_.read(), expanded);
    }
    std::vector<std::uint64_t> order() const { return model_.read()->order(); }

private:
    std::optional<Item> item_copy(std::uint64_t id) const {
        std::optional<std::size_t> at = model_.read()->position_of(id);
        if (!at) return std::nullopt;
        auto items = items_.read();
        if (*at >= items->size()) return std::nullopt;
        return (*items)[*at];
    }

    ItemsFn items_fn_;
    KeyFn key_fn_;
    ParentFn parent_fn_;
    mutable Guarded<std::vector<Item>> items_;
    mutable Guarded<TreeModel> model_;
};

}  // namespace yat::pieces
