// Navigation context stacks: nesting, absent entries, gates, the page-content
// builds' toolbar scopes, and stacks left clean by a build that fails.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"

namespace yat::pieces {
namespace {

// What a piece saw of the toolbar scope and the nav stacks while it was built.
struct NavScopeSeen {
    core::ToolbarHost host;
    NodeId owner;
    // Kept as the shared pointer, so a test can compare its identity and can also call it after
    // the scope has closed.
    core::ToolbarPredicate check;
    std::uint8_t placement = 0;
    std::uint64_t depth = 0;
    NodeId parent;
};

class NavScopeProbe final : public core::Piece {
public:
    explicit NavScopeProbe(std::vector<NavScopeSeen>* seen) : seen_(seen) {}
    // Reads the scope and the stack during the build, because the page builds close them again
    // once the content is built.
    NodeId build(const NodeId& parent) override {
        seen_->push_back(NavScopeSeen{core::toolbar_scope_host(), core::toolbar_scope_owner(),
                                      core::toolbar_scope_visible_when(), core::toolbar_scope_placement(), nav_depth(),
                                      parent});
        return core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
    }

private:
    std::vector<NavScopeSeen>* seen_;
};

class NavStackTest : public testing::PiecesTest {
public:
    std::vector<NavScopeSeen> seen;
    core::BoxedPiece probe() { return std::make_unique<NavScopeProbe>(&seen); }
    // The gate reads the bool through a pointer at each call, so a test can open or close it
    // later. The bool has to outlive the last call of the gate.
    NavGate gate(const bool* open) { return std::make_shared<const std::function<bool()>>([open] { return *open; }); }
};

TEST_F(NavStackTest, NestedContextsRestoreTheDepthAndAbsentEntriesAreNoContext) {
    run([&](auto&) {
        start();
        const NavContext outer = NavContext::make(tree->main_root());
        EXPECT_FALSE(current_nav_context());
        // A baseline is needed since the context itself already holds page_sizes. The stack entry
        // adds one owner while it is on, and the count must come back to this value.
        const long uses_before = outer.page_sizes.use_count();
        with_nav_context(outer, [&] {
            EXPECT_EQ(nav_depth(), 1u);
            EXPECT_EQ(outer.page_sizes.use_count(), uses_before + 1);
            // An absent entry still counts towards the depth, and it hides the outer context
            // instead of letting it show through.
            with_nav_context(std::nullopt, [&] {
                EXPECT_EQ(nav_depth(), 2u);
                EXPECT_FALSE(current_nav_context()) << "an absent entry on top";
            });
            // Both contexts are made for the same node, so the node cannot tell them apart; each
            // has its own page_sizes, and that pointer can. The lambda's return value passes
            // through the call.
            const int answer = with_nav_context(NavContext::make(tree->main_root()), [&] {
                EXPECT_NE(current_nav_context()->page_sizes, outer.page_sizes) << "the inner context is current";
                return 7;
            });
            EXPECT_EQ(answer, 7);
            EXPECT_EQ(current_nav_context()->page_sizes, outer.page_sizes);
        });
        EXPECT_EQ(nav_depth(), 0u);
        EXPECT_EQ(outer.page_sizes.use_count(), uses_before) << "released once, at the pop";
    });
}

TEST_F(NavStackTest, AHostInheritsGatesThatAnswerTrueOnlyWhileAllDo) {
    run([&](auto&) {
        start();
        bool outer_open = true;
        bool inner_open = true;
        std::vector<NavGate> inherited;
        with_nav_gate(gate(&outer_open), std::nullopt, [&] {
            // Copies the list while both gates are on. The copy stays usable after they are
            // popped, which a host that outlives the build depends on.
            with_nav_gate(gate(&inner_open), std::nullopt, [&] { inherited = nav_gates(); });
        });
        EXPECT_TRUE(nav_gates().empty());
        ASSERT_EQ(inherited.size(), 2u);
        const struct {
            bool outer, inner, enabled;
        } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
        // The gates are asked at each call of all_gates_open, so flipping the bools changes the
        // answer of the list copied earlier.
        for (const auto& c : cases) {
            outer_open = c.outer;
            inner_open = c.inner;
            EXPECT_EQ(all_gates_open(inherited), c.enabled) << c.outer << c.inner;
        }
        EXPECT_TRUE(all_gates_open({}));
    });
}

TEST_F(NavStackTest, EachPageBuildScopesItsContentOnThePage) {
    run([&](auto&) {
        start();
        const NodeId root = tree->main_root();
        const NodeId page = core::append_native_child(root, "yat.nav_page", core::PropsRef(), core::LayoutParams{});
        const NodeId other = core::append_native_child(root, "yat.label", core::PropsRef(), core::LayoutParams{});
        const core::ToolbarPredicate check = std::make_shared<const std::function<bool()>>([] { return true; });
        const NavContext context = NavContext::make(root);
        auto content = std::make_shared<const std::function<core::BoxedPiece()>>([this] { return probe(); });

        // Each of the four builds runs under one context, hence depth 1 for each probe. The probes
        // are noted in call order, which the table below follows.
        const NodeId nested = with_nav_context(context, [&] { return nav_section_page_content(page, check, *content); });
        with_nav_context(context, [&] { nav_standalone_section_content(page, other, check, content); });
        with_nav_context(context, [&] { nav_pushed_section_content(page, probe()); });
        with_nav_context(context, [&] { nav_selected_row_content(page, check, probe()); });
        ASSERT_EQ(seen.size(), 4u);
        // The two section builds pass on the predicate and put the content in a wrapper. The
        // pushed one is given no predicate, so its check must differ from the one made here; the
        // selected row has the predicate and builds directly under the page.
        const struct {
            std::uint8_t placement;
            bool checked;
            bool under_page;
        } expected[] = {{2, true, false}, {2, true, false}, {3, false, false}, {3, true, true}};
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].host, core::ToolbarHost::scope(page)) << i;
            EXPECT_EQ(seen[i].owner, core::current_window()) << i;
            EXPECT_EQ(seen[i].placement, expected[i].placement) << i;
            EXPECT_EQ(seen[i].check == check, expected[i].checked) << i;
            EXPECT_EQ(seen[i].depth, 1u) << i;
            EXPECT_EQ(seen[i].parent == page, expected[i].under_page) << i << ": flexed content sits in a wrapper";
        }
        EXPECT_EQ(tree->parent(nested), page);
        // The toolbar host and the parent in the tree can be different nodes: here the wrapper
        // hangs under other while the scope still names page.
        EXPECT_EQ(tree->parent(seen[1].parent), other) << "the standalone content is mounted under its parent";
        EXPECT_EQ(core::toolbar_scope_placement(), 0u) << "every scope closed";
    });
}

TEST_F(NavStackTest, AStackedPageIsActiveWhileItsDepthIsCurrentAndItsEnclosingScopeIs) {
    run([&](auto&) {
        start();
        const NodeId root = tree->main_root();
        const NodeId page = core::append_native_child(root, "yat.nav_page", core::PropsRef(), core::LayoutParams{});
        auto depth = reactive::create_signal(std::uint64_t{0});
        bool enclosing_open = true;
        {
            // The enclosing scope closes at the end of the block, before the predicate is called,
            // so the page's predicate has to hold on to the enclosing one rather than look it up.
            core::ToolbarScopeGuard enclosing(root, core::current_window(), gate(&enclosing_open), 2);
            nav_stacked_page_content(page, depth, 1, probe());
        }
        ASSERT_EQ(seen.size(), 1u);
        const core::ToolbarPredicate check = seen[0].check;
        EXPECT_EQ(seen[0].placement, 3u);
        // The page was built for depth 1. Depths 0 and 2 both make it inactive, so the depth must
        // match exactly and not just be reached; at depth 1 the enclosing gate decides.
        const struct {
            std::uint64_t depth;
            bool enclosing, active;
        } cases[] = {{0, true, false}, {1, true, true}, {1, false, false}, {2, true, false}};
        for (const auto& c : cases) {
            depth.set(c.depth);
            enclosing_open = c.enclosing;
            EXPECT_EQ((*check)(), c.active) << c.depth << c.enclosing;
        }
    });
}

TEST_F(NavStackTest, AFailedPageBuildLeavesNoContextGateOrScopeBehind) {
    run([&](auto&) {
        start();
        const NodeId root = tree->main_root();
        const NodeId page = core::append_native_child(root, "yat.nav_page", core::PropsRef(), core::LayoutParams{});
        // This gate answers false, so if it stayed on the stack after the failure, the host
        // further down would inherit it and all_gates_open would answer false.
        bool never = false;
        class Failing final : public core::Piece {
        public:
            NodeId build(const NodeId&) override { throw std::runtime_error("page failed"); }
        };
        // The exception passes through the toolbar scope, the context and the gate, and each has
        // to be taken off while the stack unwinds.
        EXPECT_THROW(with_nav_gate(gate(&never), NavContext::make(root),
                                   [&] { nav_selected_row_content(page, nullptr, std::make_unique<Failing>()); }),
                     std::runtime_error);
        EXPECT_EQ(nav_depth(), 0u);
        EXPECT_TRUE(nav_gates().empty());
        EXPECT_EQ(core::toolbar_scope_placement(), 0u);

        // A host registered after it sits at its own depth and inherits only its own gates.
        bool open = true;
        std::vector<NavGate> inherited;
        std::uint64_t depth = 0;
        with_nav_gate(gate(&open), NavContext::make(root), [&] {
            inherited = nav_gates();
            depth = nav_depth();
        });
        EXPECT_EQ(depth, 1u);
        ASSERT_EQ(inherited.size(), 1u);
        EXPECT_TRUE(all_gates_open(inherited));
    });
}

}  // namespace
}  // namespace yat::pieces
