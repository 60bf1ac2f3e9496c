// Panes built inside a toolbar scope: the placement and host toolbars see while
// the pane builds, the enclosing scope back afterwards, and the pop on a failure.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/pieces/containers/scoped_pane.hpp"

namespace yat::pieces {
namespace {

// Checks that a pane built inside an enclosing toolbar scope sees a scope of its own, and that the
// enclosing one is current again afterwards. A probe piece copies the current placement and host
// into a shared SeenScope while it builds, then makes a node or panics. The three ways of building
// a pane run through the same steps, first succeeding and then failing.
struct SeenScope {
    std::uint8_t placement = 0;
    core::ToolbarHost host;
};

// Records the toolbar scope current while it builds, then makes a node (or fails).
class ScopeProbe : public core::Piece {
public:
    ScopeProbe(std::shared_ptr<SeenScope> seen, bool fail) : seen_(std::move(seen)), fail_(fail) {}
    NodeId build(const NodeId& parent) override {
        *seen_ = {core::toolbar_scope_placement(), core::toolbar_scope_host()};
        // The panic comes after the scope is recorded and before a node is made, so it unwinds
        // through the pane's scope.
        if (fail_) panic("pane failed");
        return core::append_native_child(parent, "yat.progress", core::PropsRef(), core::LayoutParams{});
    }

private:
    std::shared_ptr<SeenScope> seen_;
    bool fail_;
};

class ScopedPanes : public testing::PiecesTest {};

TEST_F(ScopedPanes, ToolbarsInsideAPaneBelongToItsNodeAndPlacement) {
    run([&](auto&) {
        start();
        const NodeId root = tree->main_root();
        const NodeId split{1, 900}, outer{1, 901};
        // Placement 1 differs from the 2 and 3 expected inside the panes, so a scope that was not
        // pushed, or not popped, shows up as a wrong number.
        core::ToolbarScopeGuard enclosing(outer, core::current_window(), nullptr, 1);
        auto seen = std::make_shared<SeenScope>();
        auto builder = [&](bool fail) {
            return std::make_shared<const std::function<core::BoxedPiece()>>(
                [seen, fail] { return std::make_unique<ScopeProbe>(seen, fail); });
        };
        struct Case {
            const char* name;
            std::function<NodeId(bool fail)> build;
            std::uint8_t placement;
        };
        // The first two builders are told the placement; a single piece is given none and reports
        // 3.
        const std::vector<Case> cases = {
            {"pane", [&](bool fail) { return build_scoped_pane(split, 2, builder(fail), root); }, 2},
            {"plain pane", [&](bool fail) { return build_scoped_pane_plain(split, 2, root, builder(fail)); }, 2},
            {"single piece",
             [&](bool fail) { return build_scoped_piece(split, std::make_unique<ScopeProbe>(seen, fail), root); }, 3},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(tree->contains(c.build(false)));
            EXPECT_EQ(seen->placement, c.placement) << "not the enclosing scope's";
            EXPECT_EQ(seen->host, core::ToolbarHost::scope(split));
            EXPECT_EQ(core::toolbar_scope_placement(), 1);

            // Built again under the same enclosing guard: the exception must leave the outer
            // placement and host in force, or the next case would start from a wrong scope.
            EXPECT_THROW(c.build(true), Panic);
            EXPECT_EQ(core::toolbar_scope_placement(), 1) << "popped on the failure";
            EXPECT_EQ(core::toolbar_scope_host(), core::ToolbarHost::scope(outer));
        }
    });
}

}  // namespace
}  // namespace yat::pieces
