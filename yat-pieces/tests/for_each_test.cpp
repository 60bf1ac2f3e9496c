// Keyed regions over the real tree: rows kept by key through reorders, key
// changes, duplicates and removal; a detached region; the switch as a region; and
// a property over any sequence of item lists.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <map>

#include "created_nodes.hpp"
#include "pieces_fixture.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/structure/for_each.hpp"
#include "yat/pieces/structure/switch.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

using reactive::Signal;

struct RegionItem {
    std::string key;
    int value = 0;
    friend bool operator==(const RegionItem&, const RegionItem&) = default;
};

// A row: one native label node; the region records each row's signals and scope.
struct SeenRow {
    Signal<RegionItem> item;
    Signal<std::string> key;
    ScopeKey scope;
    NodeId node;
};

class SeenRowLeaf final : public core::Piece {
public:
    SeenRowLeaf(SeenRow seen, std::vector<SeenRow>* built) : seen_(seen), built_(built) {}
    NodeId build(const NodeId& parent) override {
        seen_.node = core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
        built_->push_back(seen_);
        return seen_.node;
    }

private:
    SeenRow seen_;
    std::vector<SeenRow>* built_;
};

// A piece built by a closure, to capture a node built inside a container.
struct RegionFnPiece final : core::Piece {
    explicit RegionFnPiece(std::function<NodeId(const NodeId&)> fn) : fn(std::move(fn)) {}
    NodeId build(const NodeId& parent) override { return fn(parent); }
    std::function<NodeId(const NodeId&)> fn;
};

// Keeps the layout params every node is created with.
class RegionTest : public testing::PiecesTest {
public:
    void start_keeping_params() {
        start();
        testing::on_node_created(*recording, [this](NodeId node, core::PropsRef, const core::LayoutParams& params) {
            params_of[node.bits()] = params;
        });
    }
    std::map<std::uint64_t, core::LayoutParams> params_of;
};

class ForEachTest : public RegionTest {
public:
    std::vector<NodeId> children_of(NodeId node) { return core::TreeInspector::children(*structure, node); }

    // A region over `items`; every row writes to `built` and logs its signal writes.
    NodeId region(Signal<std::vector<RegionItem>> items, NodeId parent) {
        return core::build_boxed_piece(
            ForEach<RegionItem>::make([items] { return items.get(); }, [](const RegionItem& i) { return i.key; },
                                [this](Signal<RegionItem> item, Signal<std::string> key) -> core::BoxedPiece {
                                    const ScopeKey row_scope = reactive::current_owner();
                                    reactive::create_effect([this, key, item] {
                                        writes.push_back("key " + key.get());
                                        writes.push_back("item " + std::to_string(item.get().value));
                                    });
                                    return std::make_unique<SeenRowLeaf>(SeenRow{item, key, row_scope, {}}, &built);
                                }),
            parent);
    }
    std::vector<SeenRow> built;
    std::vector<std::string> writes;
};

std::vector<RegionItem> region_items_of(std::initializer_list<const char*> keys) {
    std::vector<RegionItem> out;
    int v = 0;
    for (const char* k : keys) out.push_back({k, v++});
    return out;
}

TEST_F(ForEachTest, KeepsRowsByKeyAcrossChanges) {
    run([&](auto& loop) {
        start_keeping_params();
        auto items = reactive::create_signal(region_items_of({"a", "b", "c"}));
        const NodeId node = region(items, tree->main_root());
        EXPECT_EQ(tree->kind(node), "yat.layout");
        EXPECT_EQ(params_of[node.bits()], [] {
            core::LayoutParams p;
            p.transparent = 1;
            return p;
        }());
        ASSERT_EQ(built.size(), 3u);
        const std::vector<SeenRow> first = built;
        EXPECT_EQ(children_of(node), (std::vector<NodeId>{first[0].node, first[1].node, first[2].node}));

        // Reorder: no row built, one set_children, nodes in the new order.
        writes.clear();
        recording->clear_calls();
        items.set(std::vector<RegionItem>{{"c", 7}, {"a", 8}, {"b", 9}});
        loop.run_pending();
        EXPECT_EQ(built.size(), 3u);
        EXPECT_EQ(children_of(node), (std::vector<NodeId>{first[2].node, first[0].node, first[1].node}));
        EXPECT_EQ(recording->count(core::TreeOp::set_children), 1u);
        EXPECT_EQ(first[2].item.get_untracked().value, 7);
        EXPECT_EQ(first[0].key.get_untracked(), "a");

        // Same keys, same data: the signals are written again all the same.
        writes.clear();
        items.set(items.get_untracked());
        loop.run_pending();
        EXPECT_EQ(writes.size(), 6u) << "each kept row's key and item notify";

        // A key changed: a new row, the old one's scope disposed before its node goes.
        std::vector<bool> node_alive_at_cleanup;
        reactive::on_cleanup(first[1].scope,
                             [&] { node_alive_at_cleanup.push_back(tree->contains(first[1].node)); });
        items.set(std::vector<RegionItem>{{"c", 7}, {"a", 8}, {"z", 9}});
        loop.run_pending();
        ASSERT_EQ(built.size(), 4u);
        EXPECT_EQ(node_alive_at_cleanup, std::vector<bool>{true});
        EXPECT_FALSE(tree->contains(first[1].node));
        EXPECT_FALSE(reactive::scope_is_alive(first[1].scope));
        EXPECT_TRUE(reactive::scope_is_alive(first[0].scope));
        EXPECT_EQ(children_of(node), (std::vector<NodeId>{first[2].node, first[0].node, built[3].node}));

        // Duplicates: the first takes the kept row, the second gets a new one; both kept next time.
        items.set(std::vector<RegionItem>{{"a", 1}, {"a", 2}});
        loop.run_pending();
        ASSERT_EQ(built.size(), 5u);
        EXPECT_EQ(children_of(node), (std::vector<NodeId>{first[0].node, built[4].node}));
        EXPECT_EQ(built[4].item.get_untracked().value, 2);
        items.set(std::vector<RegionItem>{{"a", 3}, {"a", 4}});
        loop.run_pending();
        EXPECT_EQ(built.size(), 5u);
        EXPECT_EQ(children_of(node), (std::vector<NodeId>{first[0].node, built[4].node}));
        EXPECT_EQ(first[0].item.get_untracked().value, 3);

        // Everything removed, then a detached region changes nothing.
        items.set({});
        loop.run_pending();
        EXPECT_TRUE(children_of(node).empty());
        core::with_tree([&](core::TreeHost& t) { t.remove_node(node); });
        items.set(region_items_of({"q"}));
        loop.run_pending();
        EXPECT_EQ(built.size(), 5u);
    });
}

TEST_F(ForEachTest, AnEmptyStartBuildsRowsLaterAndRowsLayOutInTheParentStack) {
    run([&](auto& loop) {
        start();
        auto items = reactive::create_signal(std::vector<RegionItem>{});
        BoxedStack column;
        NodeId region_node;
        column.children.push_back(std::make_unique<RegionFnPiece>([&](const NodeId& parent) {
            region_node = region(items, parent);
            return region_node;
        }));
        const NodeId stack = build(std::make_unique<BoxedStack>(std::move(column)));
        EXPECT_TRUE(children_of(region_node).empty());
        items.set(region_items_of({"a", "b"}));
        loop.run_pending();
        ASSERT_EQ(built.size(), 2u);
        EXPECT_EQ(children_of(region_node), (std::vector<NodeId>{built[0].node, built[1].node}));
        EXPECT_EQ(children_of(stack), std::vector<NodeId>{region_node});
    });
}

TEST_F(ForEachTest, AnyItemSequenceKeepsRowsInOrderAndKeysThatStay) {
    run([&](auto& loop) {
        start();
        const bool ok = rc::check("rows follow the items by key", [&] {
            const auto lists = *rc::gen::container<std::vector<std::vector<int>>>(
                rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 5)));
            const ScopeKey owner = reactive::with_owner(reactive::current_owner(), [] { return reactive::create_child_scope(); });
            built.clear();
            auto items = reactive::with_owner(owner, [] { return reactive::create_signal(std::vector<RegionItem>{}); });
            const NodeId node = reactive::with_owner(owner, [&] { return region(items, tree->main_root()); });
            // A failed case must not leave its region behind for the next one.
            struct Cleanup {
                ScopeKey owner;
                NodeId node;
                ~Cleanup() {
                    reactive::dispose_scope(owner);
                    core::with_tree([&](core::TreeHost& t) { t.remove_node(node); });
                }
            } cleanup{owner, node};
            std::vector<SeenRow> shown;
            for (const auto& keys : lists) {
                std::vector<RegionItem> next;
                for (int k : keys) next.push_back({std::to_string(k), static_cast<int>(next.size())});
                std::map<std::string, int> kept_before, kept_now;
                for (const SeenRow& s : shown) ++kept_before[s.key.get_untracked()];
                const std::size_t built_before = built.size();
                items.set(next);
                loop.run_pending();
                const std::vector<NodeId> children = children_of(node);
                RC_ASSERT(children.size() == next.size());
                // Every child is a row built so far; map it back to its signals.
                shown.clear();
                for (NodeId child : children) {
                    auto found = std::find_if(built.begin(), built.end(), [&](const SeenRow& s) { return s.node == child; });
                    RC_ASSERT(found != built.end());
                    shown.push_back(*found);
                }
                for (std::size_t i = 0; i < next.size(); ++i) {
                    RC_ASSERT(shown[i].key.get_untracked() == next[i].key);
                    RC_ASSERT(shown[i].item.get_untracked() == next[i]);
                }
                // A key present before and after keeps its rows (as many as both have):
                // only the surplus of a key is built.
                for (const RegionItem& i : next) ++kept_now[i.key];
                std::size_t expected_new = 0;
                for (const auto& [key, n] : kept_now) {
                    const int old = kept_before.count(key) ? kept_before[key] : 0;
                    if (n > old) expected_new += static_cast<std::size_t>(n - old);
                }
                RC_ASSERT(built.size() - built_before == expected_new);
            }
        });
        EXPECT_TRUE(ok);
    });
}

class SwitchRegionTest : public RegionTest {};

TEST_F(SwitchRegionTest, TheSwitchNodeIsATransparentRegion) {
    run([&](auto&) {
        start_keeping_params();
        auto piece = Switch<std::uint32_t>::make([] { return std::optional<std::uint32_t>(); },
                                                 [](const std::uint32_t&) -> core::BoxedPiece { return nullptr; });
        const NodeId node = build(std::move(piece));
        EXPECT_EQ(tree->kind(node), "yat.layout");
        EXPECT_EQ(params_of[node.bits()].transparent, 1);
    });
}

}  // namespace
}  // namespace yat::pieces
