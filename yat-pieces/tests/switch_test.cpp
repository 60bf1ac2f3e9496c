// The keyed switch over the real tree: first branch, rebuilds on a changed key,
// nothing on an equal one, empty regions, a destroyed region, a failing branch.
#include <gtest/gtest.h>

#include "yat/core/testing/core_test.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/structure/switch.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

using core::testing::TreeFixture;

// A branch: one native label whose kind names the key it was built for.
class TextLeaf final : public core::Piece {
public:
    explicit TextLeaf(std::string kind, std::vector<NodeId>* built) : kind_(std::move(kind)), built_(built) {}
    NodeId build(const NodeId& parent) override {
        const NodeId node = core::append_child_with_handlers(parent, kind_, core::PropsRef(), nullptr, {}, false);
        if (built_) built_->push_back(node);
        return node;
    }

private:
    std::string kind_;
    std::vector<NodeId>* built_;
};

class SwitchTest : public TreeFixture {
public:
    std::vector<std::string> kinds_under(NodeId node) {
        std::vector<std::string> out;
        for (NodeId child : core::TreeInspector::children(*core::as_tree(*tree), node))
            if (auto kind = tree->kind(child)) out.push_back(*kind);
        return out;
    }
};

TEST_F(SwitchTest, BuildsTheFirstBranchAndRebuildsOnlyOnAChangedKey) {
    run([&](auto& loop) {
        make_tree();
        auto key = reactive::create_signal(std::optional<std::uint32_t>(1));
        int conditions = 0;
        std::vector<std::uint32_t> built_for;
        std::vector<NodeId> built;
        auto piece = Switch<std::uint32_t>::make(
            [&] {
                ++conditions;
                return key.get();
            },
            [&](const std::uint32_t& k) {
                built_for.push_back(k);
                return BoxedPiece(std::make_unique<TextLeaf>(fmt::format("k{}", k), &built));
            });
        const NodeId region = core::build_boxed_piece(std::move(piece), tree->main_root());
        EXPECT_EQ(conditions, 2) << "once untracked for the branch, once by the effect's first run";
        EXPECT_EQ(built_for, std::vector<std::uint32_t>{1});
        EXPECT_EQ(tree->kind(region), "yat.layout");
        EXPECT_EQ(kinds_under(region), std::vector<std::string>{"k1"});

        const NodeId first = built.back();
        key.set(2);
        loop.run_pending();
        EXPECT_FALSE(tree->contains(first));
        EXPECT_EQ(kinds_under(region), std::vector<std::string>{"k2"});

        // The same key again: no tree access, nothing rebuilt.
        fake->clear_calls();
        key.set(2);
        loop.run_pending();
        EXPECT_TRUE(fake->calls().empty()) << fake->log_text();
        EXPECT_EQ(built_for, (std::vector<std::uint32_t>{1, 2}));

        // Absent: the region empties; present again: built without removals.
        key.set(std::nullopt);
        loop.run_pending();
        EXPECT_TRUE(kinds_under(region).empty());
        fake->clear_calls();
        key.set(3);
        loop.run_pending();
        EXPECT_EQ(kinds_under(region), std::vector<std::string>{"k3"});
        EXPECT_EQ(fake->count(core::BackendOp::remove_view), 0u);

        // The region destroyed: a change only records the key.
        core::with_tree([&](core::TreeHost& t) { t.remove_node(region); });
        key.set(4);
        loop.run_pending();
        EXPECT_EQ(built_for, (std::vector<std::uint32_t>{1, 2, 3}));
    });
}

TEST_F(SwitchTest, TheOldBranchScopeIsDisposedBeforeItsNodesAreRemoved) {
    run([&](auto& loop) {
        make_tree();
        auto key = reactive::create_signal(std::uint32_t{1});
        std::vector<NodeId> built;
        std::vector<bool> alive_at_cleanup;
        auto piece = Switch<std::uint32_t>::make([&] { return std::optional(key.get()); },
                                                 [&](const std::uint32_t& k) {
                                                     reactive::on_cleanup([&] {
                                                         alive_at_cleanup.push_back(tree->contains(built.back()));
                                                     });
                                                     return BoxedPiece(std::make_unique<TextLeaf>(fmt::format("k{}", k), &built));
                                                 });
        core::build_boxed_piece(std::move(piece), tree->main_root());
        key.set(2);
        loop.run_pending();
        EXPECT_EQ(alive_at_cleanup, std::vector<bool>{true});
        EXPECT_TRUE(core::TreeInspector::layout_dirty(*core::as_tree(*tree))) << "one pass due at the turn's end";
    });
}

TEST_F(SwitchTest, AFailingBranchLeavesTheSwitchUsable) {
    run([&](auto& loop) {
        make_tree();
        auto key = reactive::create_signal(std::uint32_t{1});
        auto piece = Switch<std::uint32_t>::make([&] { return std::optional(key.get()); },
                                                 [&](const std::uint32_t& k) -> BoxedPiece {
                                                     if (k == 2) panic("branch failed");
                                                     return std::make_unique<TextLeaf>(fmt::format("k{}", k), nullptr);
                                                 });
        const ScopeKey owner = reactive::current_owner();
        const NodeId region = core::build_boxed_piece(std::move(piece), tree->main_root());
        key.set(2);
        loop.run_pending();  // the failure is contained by the posted drain
        EXPECT_EQ(reactive::current_owner(), owner) << "owner switches undone";
        key.set(3);
        loop.run_pending();
        EXPECT_EQ(kinds_under(region), std::vector<std::string>{"k3"});
    });
}

// A host that refuses to remove: the clear stops after the one removal that
// changed nothing, rather than asking again for ever.
class SwitchClear : public core::testing::CoreTest {};

YAT_CORE_TEST(SwitchClear, StopsWhenARemovalChangesNothing) {
    const NodeId node{7, 1}, child{8, 1};
    std::size_t removals = 0;
    // Past ten removals the count drops, so a loop that never stops ends here.
    self.host->answers.child_count = [&](NodeId) -> std::size_t { return removals > 10 ? 0 : 2; };
    self.host->answers.first_child = [&](NodeId) -> std::optional<NodeId> { return child; };
    self.host->answers.remove_node = [&](NodeId) { ++removals; };
    detail::clear_switch_node(node);
    EXPECT_EQ(removals, 1u);

    // A host that removes as asked is cleared to the last child.
    std::size_t children = 3;
    removals = 0;
    self.host->answers.child_count = [&](NodeId) { return children; };
    self.host->answers.first_child = [&](NodeId) -> std::optional<NodeId> {
        return children > 0 ? std::optional(child) : std::nullopt;
    };
    self.host->answers.remove_node = [&](NodeId) { --children, ++removals; };
    detail::clear_switch_node(node);
    EXPECT_EQ(removals, 3u);
    EXPECT_EQ(children, 0u);
}

}  // namespace
}  // namespace yat::pieces
