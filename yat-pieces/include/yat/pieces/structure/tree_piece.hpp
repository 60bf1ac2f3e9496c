// `TreePiece<Item>`: a flat item list with parent keys shown as an outline.
//
// Where the host draws outlines itself (the `Tree` capability, or `TreeSections`
// for a sections tree with single selection) the piece is one "yat.tree" node
// whose `OutlineModel` answers rows lazily; otherwise it emulates the outline on
// a `List` of the visible rows, each indented by its depth behind a disclosure
// glyph, and still installs an `OutlineModel` on that list so that automation and
// moves behave alike. Effects keep the outline in step: the items reload it and
// re-expand the wanted rows parents first, the expanded-keys binding expands or
// collapses exactly the rows that changed, the selection follows `selection_fn`,
// and `reveal_key` expands a row's ancestors and scrolls to it. Moves are checked
// (not onto the row itself, into its subtree, or under a row without children)
// before `move_guard` has a say. Callbacks receive key texts.
//
//     TreePiece<Group> tree;
//     tree.items_fn = [=] { return groups.get(); };
//     tree.key_fn = [](const Group& g) { return g.id; };
//     tree.parent_fn = [](const Group& g) { return g.parent; };
//     tree.row_builder = [](Signal<Group> g, Signal<std::string>) { return group_row(g); };
//
// The one trap: the item functions are taken by the build; building the same
// value twice fails with "TreePiece built once". UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/panic.hpp"
#include "yat/core/list/list_model.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/menus/menu_item.hpp"
#include "yat/pieces/structure/tree_model.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

struct ScrollRequestSource;

// The row an emulated tree asks its list to bring into view: a position among the
// visible rows, held until the list has asked for it.
struct TreeRowSource {
    reactive::Signal<std::optional<std::uint64_t>> row;
};

// The list's scroll request over the tree's row source: a held row is scrolled to
// (not aligned to the top, animated), and clearing drops it. Both read the source
// through one signal of the current owner; used after that owner ends they fail as
// any read of a disposed signal.
ScrollRequestSource tree_scroll_request(std::shared_ptr<const TreeRowSource> source);

// Everything of a tree that does not depend on its item type.
struct TreeOptions {
    std::uint64_t style = 0;
    double style_float = 0.0;             // handed on with `style`
    std::optional<double> indent;         // per level; the emulation's default is 14
    std::function<void(const std::string& key, bool expanded)> on_expanded{};
    // The keys of the expanded rows; without it the piece keeps them itself.
    std::optional<reactive::BindingCell<std::set<std::string>>> expanded_binding{};
    std::function<bool(const std::string& key)> has_children_fn{};  // none: rows with children
    std::function<std::vector<std::string>()> selection_fn{};       // tracked
    std::function<void(std::vector<std::string> keys)> on_selection{};
    using MoveFn = std::function<void(const std::string& key, const std::optional<std::string>& parent,
                                      std::uint64_t first, std::uint64_t second)>;
    MoveFn on_move{};
    // True refuses the move.
    std::function<bool(const std::string& key, const std::optional<std::string>& parent, std::uint64_t first,
                       std::uint64_t second)>
        move_guard{};
    std::function<std::string(const std::string& key)> row_text_fn{};
    std::function<std::optional<std::string>()> reveal_key{};  // tracked
    std::function<std::string(const std::string& key)> element_id_fn{};
    std::function<std::vector<MenuItemSpec>(const std::string& key)> menu_fn{};
    bool sections = false;  // root rows with children are section headers
    bool multiple_selection = false;
    bool movable = false;
};

namespace detail {

// The tree's rows erased from their item type.
class TreeRows {
public:
    virtual ~TreeRows() = default;
    virtual std::vector<TreeRowLink> from_items() = 0;
    virtual std::uint64_t child_count(std::optional<std::uint64_t> parent) = 0;
    virtual std::optional<std::uint64_t> child_at(std::optional<std::uint64_t> parent, std::uint64_t position) = 0;
    virtual TreeParent parent_of(std::uint64_t id) = 0;
    virtual std::optional<std::string> key_of(std::uint64_t id) = 0;
    virtual std::vector<std::uint64_t> ancestors(std::uint64_t id) = 0;  // nearest first
    virtual void sort_parents_first(std::vector<std::uint64_t>& ids) = 0;
    virtual std::vector<std::uint64_t> order() = 0;
    virtual std::vector<VisibleTreeRow> visible_rows(const std::function<bool(std::uint64_t)>& expanded) = 0;
    // Builds the row's content under `parent` in the current owner: its node and
    // the rebind that points it at the item a row id names now. None for an
    // unknown id.
    struct Content {
        NodeId node;
        std::function<void(std::uint64_t id)> rebind;
    };
    virtual std::optional<Content> build_content(std::uint64_t id, NodeId parent) = 0;
};

NodeId build_tree(const NodeId& parent, TreeOptions options, std::shared_ptr<TreeRows> rows);

}  // namespace detail

template <class Item>
using TreeRowBuilder = std::function<core::BoxedPiece(reactive::Signal<Item> item, reactive::Signal<std::string> key)>;

template <class Item>
class TreePiece final : public core::Piece, public TreeOptions {
public:
    typename TreeState<Item>::ItemsFn items_fn{};
    typename TreeState<Item>::KeyFn key_fn{};
    typename TreeState<Item>::ParentFn parent_fn{};
    TreeRowBuilder<Item> row_builder{};

    NodeId build(const NodeId& parent) override {
        if (!items_fn || !key_fn || !parent_fn || !row_builder) panic("TreePiece built once");
        auto rows = std::make_shared<Rows>(std::exchange(items_fn, nullptr), std::exchange(key_fn, nullptr),
                                           std::exchange(parent_fn, nullptr), row_builder);
        return detail::build_tree(parent, static_cast<TreeOptions&>(*this), std::move(rows));
    }

private:
    struct Rows final : detail::TreeRows, std::enable_shared_from_this<Rows> {
        Rows(typename TreeState<Item>::ItemsFn items, typename TreeState<Item>::KeyFn key,
             typename TreeState<Item>::ParentFn parent, TreeRowBuilder<Item> builder)
            : state(std::move(items), std::move(key), std::move(parent)), row_builder(std::move(builder)) {}

        TreeState<Item> state;
        TreeRowBuilder<Item> row_builder;

        std::vector<TreeRowLink> from_items() override { return state.from_items(); }
        std::uint64_t child_count(std::optional<std::uint64_t> parent) override { return state.child_count(parent); }
        std::optional<std::uint64_t> child_at(std::optional<std::uint64_t> parent, std::uint64_t position) override {
            return state.child_at(parent, position);
        }
        TreeParent parent_of(std::uint64_t id) override { return state.parent_of(id); }
        std::optional<std::string> key_of(std::uint64_t id) override { return state.key_of(id); }
        std::vector<std::uint64_t> ancestors(std::uint64_t id) override { return state.ancestors(id); }
        void sort_parents_first(std::vector<std::uint64_t>& ids) override { state.sort_parents_first(ids); }
        std::vector<std::uint64_t> order() override { return state.order(); }
        std::vector<VisibleTreeRow> visible_rows(const std::function<bool(std::uint64_t)>& expanded) override {
            return state.visible_rows(expanded);
        }
        std::optional<Content> build_content(std::uint64_t id, NodeId parent) override {
            std::optional<TreeRowSignals<Item>> signals = state.item_of(id);
            if (!signals) return std::nullopt;
            const NodeId node = core::build_boxed_piece(row_builder(signals->item, signals->key), parent);
            return Content{node, [weak = this->weak_from_this(), s = *signals](std::uint64_t at) {
                               if (auto rows = weak.lock()) rows->state.refresh_row(s, at);
                           }};
        }
    };
};

}  // namespace yat::pieces
