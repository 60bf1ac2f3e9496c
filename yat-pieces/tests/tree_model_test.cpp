// The tree index: links, counts and positions over edge-case item lists, parents
// told apart from unknown ids, depth order, parent cycles broken at their first
// item, visible rows of a deep chain, and the state's reactive row copies.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/pieces/structure/tree_model.hpp"

namespace yat::pieces {
namespace {

// Equality covers all three fields, so comparing a row's item also notices a changed value under
// an unchanged key.
struct Node {
    std::string key;
    std::optional<std::string> parent;
    int value = 0;
    friend bool operator==(const Node&, const Node&) = default;
};
using Nodes = std::vector<Node>;
using Ids = std::vector<std::uint64_t>;

// Equal keys give equal ids, which is how the duplicate case below arises. The state hashes its
// keys to the same ids, so tests can address its rows with this function.
std::uint64_t id(const std::string& key) { return hash_str_default(key); }

// Builds the two parallel lists that link expects: position i in both describes the same item. A
// parent's key is hashed without checking that such an item exists, so dangling parents and cycles
// reach link unchanged.
TreeModel link_nodes(const Nodes& nodes) {
    Ids ids;
    std::vector<std::optional<std::uint64_t>> parents;
    for (const Node& n : nodes) {
        ids.push_back(id(n.key));
        parents.push_back(n.parent ? std::optional<std::uint64_t>(id(*n.parent)) : std::nullopt);
    }
    return TreeModel::link(ids, parents);
}

// nullopt asks for the items at the root. Each index below the count must give a child, as the
// result is dereferenced without a check.
Ids children_of(const TreeModel& model, std::optional<std::uint64_t> parent) {
    Ids out;
    for (std::uint64_t i = 0; i < model.child_count(parent); ++i) out.push_back(*model.child_at(parent, i));
    return out;
}

std::optional<std::uint64_t> opt(const char* key) { return id(key); }

TEST(TreeModel, LinksFollowTheItemsAndTheirParents) {
    struct Case {
        const char* name;
        Nodes nodes;
        std::map<std::string, Ids> children;  // "" for the root
        std::map<std::string, TreeParent> parents;
    };
    // In the duplicate case "d" comes first under "p" and then at the root. It is listed in both
    // places, but parent_of can give only one answer and gives the later one, the root. An unknown
    // id is told apart from a root item.
    const Case cases[] = {
        {"empty", {}, {{"", {}}}, {{"a", TreeParent::unknown()}}},
        {"a dangling parent sits at the root",
         {{"a", "gone"}},
         {{"", {id("a")}}},
         {{"a", TreeParent::root()}, {"gone", TreeParent::unknown()}}},
        {"children keep item order, a child before its parent",
         {{"c2", "p"}, {"p", {}}, {"c1", "p"}},
         {{"", {id("p")}}, {"p", {id("c2"), id("c1")}}, {"c1", {}}},
         {{"c2", TreeParent::child_of(id("p"))}, {"p", TreeParent::root()}}},
        {"a duplicate key: both listed, the later answers",
         {{"p", {}}, {"d", "p"}, {"d", {}}},
         {{"", {id("p"), id("d")}}, {"p", {id("d")}}},
         {{"d", TreeParent::root()}}},
    };
    for (const Case& c : cases) {
        const TreeModel model = link_nodes(c.nodes);
        // The order keeps one entry per item, duplicates included, so three nodes with two
        // distinct keys still give 3.
        EXPECT_EQ(model.order().size(), c.nodes.size()) << c.name;
        for (const auto& [parent, expected] : c.children) {
            const std::optional<std::uint64_t> p = parent.empty() ? std::nullopt : opt(parent.c_str());
            EXPECT_EQ(children_of(model, p), expected) << c.name << ": children of '" << parent << "'";
            // The expected size is the first index that is out of range, so this also checks index
            // 0 of an empty list.
            EXPECT_EQ(model.child_at(p, expected.size()), std::nullopt) << c.name << ": past the end";
        }
        for (const auto& [key, expected] : c.parents) EXPECT_EQ(model.parent_of(id(key)), expected) << c.name << ": " << key;
    }
    EXPECT_TRUE(link_nodes({}).row_links().empty());
    EXPECT_EQ(link_nodes({{"a", {}}, {"b", "a"}}).row_links(),
              (std::vector<TreeRowLink>{{id("a"), std::nullopt}, {id("b"), id("a")}}));
}

TEST(TreeModel, DepthOrdersParentsFirstAndKeepsSiblingsInOrder) {
    const TreeModel model = link_nodes({{"root", {}}, {"child", "root"}, {"grand", "child"}, {"sib", "root"}});
    // The row itself is not counted: "grand" has "child" and "root" above it. An unknown id has no
    // ancestors and is no error.
    EXPECT_EQ(tree_ancestors(model, id("grand")).size(), 2u);
    EXPECT_EQ(tree_ancestors(model, id("unknown")).size(), 0u);
    Ids ids{id("grand"), id("sib"), id("root"), id("child")};
    sort_tree_rows(model, ids);
    // Rows are ordered by depth, not grouped by branch: root at 0, then sib and child at 1, then
    // grand at 2. The sort is stable, so sib stays before child because the input had it first,
    // although child comes first in the model.
    EXPECT_EQ(ids, (Ids{id("root"), id("sib"), id("child"), id("grand")}));
}

TEST(TreeModel, ParentCyclesAreBrokenAtTheirFirstItem) {
    struct Case {
        const char* name;
        Nodes nodes;
        std::map<std::string, TreeParent> parents;
    };
    // The cycle member listed first becomes a root and the others keep their parents. In the third
    // case "below" is listed before them but is not on the cycle, so it stays under "q"; of r, q
    // and p, "r" comes first and is cut loose, which leaves r, q, then p and below.
    const Case cases[] = {
        {"a self-parent", {{"s", "s"}, {"t", "s"}}, {{"s", TreeParent::root()}, {"t", TreeParent::child_of(id("s"))}}},
        {"two items", {{"b", "a"}, {"a", "b"}}, {{"b", TreeParent::root()}, {"a", TreeParent::child_of(id("b"))}}},
        {"three items found from a row below them",
         {{"below", "q"}, {"r", "p"}, {"q", "r"}, {"p", "q"}},
         {{"below", TreeParent::child_of(id("q"))},
          {"r", TreeParent::root()},
          {"q", TreeParent::child_of(id("r"))},
          {"p", TreeParent::child_of(id("q"))}}},
        {"a forest stays as it is",
         {{"a", {}}, {"b", "a"}, {"c", "b"}},
         {{"a", TreeParent::root()}, {"b", TreeParent::child_of(id("a"))}, {"c", TreeParent::child_of(id("b"))}}},
    };
    for (const Case& c : cases) {
        const TreeModel model = link_nodes(c.nodes);
        for (const auto& [key, expected] : c.parents) EXPECT_EQ(model.parent_of(id(key)), expected) << c.name << ": " << key;
        // Every item is reached from the root, every walk ends.
        const auto rows = visible_tree_rows(model, [](std::uint64_t) { return true; });
        // With every row open, an item still caught in a cycle would be missing from the walk, so
        // equal counts prove that all are reachable.
        EXPECT_EQ(rows.size(), c.nodes.size()) << c.name;
        Ids ids = model.order();
        sort_tree_rows(model, ids);
        EXPECT_EQ(ids.size(), c.nodes.size()) << c.name;
    }
}

TEST(TreeModel, VisibleRowsSkipCollapsedSubtreesAndWalkAnyDepth) {
    const TreeModel model = link_nodes({{"a", {}}, {"a1", "a"}, {"a11", "a1"}, {"a2", "a"}, {"b", {}}});
    // The predicate receives row ids, so each open key is hashed for the comparison. A key that
    // names no row has no effect.
    auto rows_with = [&](std::vector<std::string> open) {
        std::vector<VisibleTreeRow> rows = visible_tree_rows(model, [&](std::uint64_t row) {
            for (const auto& key : open)
                if (id(key) == row) return true;
            return false;
        });
        return rows;
    };
    EXPECT_EQ(rows_with({}), (std::vector<VisibleTreeRow>{{id("a"), 0}, {id("b"), 0}}));
    // Only "a1" is open, but its parent "a" is closed, so neither it nor "a11" is listed.
    EXPECT_EQ(rows_with({"a1"}), (std::vector<VisibleTreeRow>{{id("a"), 0}, {id("b"), 0}})) << "under a closed row";
    EXPECT_EQ(rows_with({"a", "a1"}), (std::vector<VisibleTreeRow>{
                                          {id("a"), 0}, {id("a1"), 1}, {id("a11"), 2}, {id("a2"), 1}, {id("b"), 0}}));
    EXPECT_TRUE(visible_tree_rows(link_nodes({}), [](std::uint64_t) { return true; }).empty());

    // A synced chain far deeper than the call stack allows; depths wrap at 2^16.
    constexpr std::size_t chain = 100000;
    Ids ids;
    std::vector<std::optional<std::uint64_t>> parents;
    for (std::size_t i = 0; i < chain; ++i) {
        ids.push_back(id("n" + std::to_string(i)));
        // Each item's parent is the id pushed just before it, so item i sits at depth i.
        parents.push_back(i == 0 ? std::nullopt : std::optional<std::uint64_t>(ids[i - 1]));
    }
    const TreeModel deep = TreeModel::link(ids, parents);
    const auto rows = visible_tree_rows(deep, [](std::uint64_t) { return true; });
    ASSERT_EQ(rows.size(), chain);
    EXPECT_EQ(rows[70000].id, ids[70000]);
    // Depth is held in 16 bits, so row 70000 reports 70000 - 65536 = 4464. Its position in the
    // list is not affected.
    EXPECT_EQ(rows[70000].depth, static_cast<std::uint16_t>(70000 - 65536));
    // The ancestor count does not wrap: the last item has 99999 rows above it.
    EXPECT_EQ(tree_ancestors(deep, ids.back()).size(), chain - 1);
}

class TreeStateTest : public testing::PiecesTest {};

TEST_F(TreeStateTest, RowsGetTheirOwnSignalsAndFollowTheItemTheIdNames) {
    run([&](auto&) {
        Nodes nodes{{"a", {}, 1}, {"b", "a", 2}};
        // The state reads the items through a function that refers to the local vector, so
        // assigning the vector changes nothing until from_items runs again.
        TreeState<Node> state([&] { return nodes; }, [](const Node& n) { return n.key; },
                              [](const Node& n) { return n.parent; });
        EXPECT_EQ(state.key_of(id("a")), std::nullopt) << "nothing before the first rebuild";
        state.from_items();
        EXPECT_EQ(state.key_of(id("b")), "b");
        EXPECT_EQ(state.parent_of(id("b")), TreeParent::child_of(id("a")));
        EXPECT_EQ(state.depth(id("b")), 1u);
        EXPECT_TRUE(state.cmp_order(id("a"), id("b")));
        auto row = state.item_of(id("b"));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->item.get_untracked().value, 2);
        EXPECT_FALSE(state.item_of(id("zz")));

        // "a" disappears and "b" moves to the root with a new value, so the rebuild has to handle
        // a removal, a changed parent and a changed item together.
        nodes = {{"b", {}, 20}};
        state.from_items();
        // A row handed out earlier receives the new item through this call, which writes it into
        // the row's existing signal.
        state.refresh_row(*row, id("b"));
        EXPECT_EQ(row->item.get_untracked(), (Node{"b", {}, 20}));
        EXPECT_EQ(state.parent_of(id("a")), TreeParent::unknown()) << "removed, not at the root";
        // "a" no longer names an item, so there is nothing to copy and the row must keep the value
        // 20 it got from "b".
        state.refresh_row(*row, id("a"));
        EXPECT_EQ(row->item.get_untracked().value, 20) << "an unknown id leaves the row alone";
    });
}

}  // namespace
}  // namespace yat::pieces
