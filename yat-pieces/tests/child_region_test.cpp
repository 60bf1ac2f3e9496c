// The child region: the branch of the condition, rebuilds only on a flip seen by
// its effect, an empty false branch, and the old child's effects ending with it.
#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/pieces/structure/child_region.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

using testing::PiecesTest;

// A native leaf whose kind names its branch; it may start an effect of its own.
class Branch final : public core::Piece {
public:
    // The effect may be left out; an empty function then means that build starts none.
    Branch(std::string kind, std::function<void()> effect = {}) : kind_(std::move(kind)), effect_(std::move(effect)) {}
    NodeId build(const NodeId& parent) override {
        // Created inside build, so that it belongs to whichever scope the region builds its child
        // in. The last test depends on this to see the effect end with the child.
        if (effect_) reactive::create_effect(effect_, 0);
        return core::append_native_child(parent, kind_, core::PropsRef(), core::LayoutParams{});
    }

private:
    std::string kind_;
    std::function<void()> effect_;
};

class ChildRegionTest : public PiecesTest {
public:
    // Lists the kinds of the direct children in order. A node without a kind is left out, so an
    // empty result means no child with a kind.
    std::vector<std::string> kinds_under(NodeId node) {
        std::vector<std::string> out;
        for (NodeId child : core::TreeInspector::children(*structure, node))
            if (auto kind = tree->kind(child)) out.push_back(*kind);
        return out;
    }
};

TEST_F(ChildRegionTest, BuildsTheBranchOfTheConditionAndRebuildsOnAFlip) {
    run([&](auto& loop) {
        start();
        auto open = reactive::create_signal(true);
        std::vector<std::string> built;
        // The condition reads the signal with get(), which is what makes the region's effect run
        // again when it changes. The branches note each build in a list, so a needless rebuild
        // shows even if the resulting child looks the same.
        auto region = ChildRegion::make([&] { return open.get(); },
                                        [&] {
                                            built.push_back("t");
                                            return core::BoxedPiece(std::make_unique<Branch>("yat.t"));
                                        })
                          .with_when_false([&] {
                              built.push_back("f");
                              return core::BoxedPiece(std::make_unique<Branch>("yat.f"));
                          });
        const NodeId node = build(std::make_unique<ChildRegion>(std::move(region)));
        // The region is a layout node of its own that stays while its child is replaced, so the
        // same id serves for the checks after a flip.
        EXPECT_EQ(tree->kind(node), "yat.layout");
        EXPECT_EQ(kinds_under(node), std::vector<std::string>{"yat.t"});

        open.set(true);  // no flip
        loop.run_pending();
        open.set(false);
        loop.run_pending();
        EXPECT_EQ(kinds_under(node), std::vector<std::string>{"yat.f"});

        // Two sets but one drain: the effect reads false, the value it has already built for, and
        // leaves the child alone.
        open.set(true);  // flipped and back before the drain: the run reads what it read before
        open.set(false);
        loop.run_pending();
        // Four sets in all, yet two builds: one at the start and one for the single flip the
        // effect saw.
        EXPECT_EQ(built, (std::vector<std::string>{"t", "f"}));
    });
}

TEST_F(ChildRegionTest, WithoutAFalseBranchTheRegionStaysEmptyUntilTheConditionHolds) {
    run([&](auto& loop) {
        start();
        auto open = reactive::create_signal(false);
        int built = 0;
        // Made without with_when_false, so a false condition has nothing to build.
        const NodeId node = build(std::make_unique<ChildRegion>(ChildRegion::make([&] { return open.get(); }, [&] {
            ++built;
            return core::BoxedPiece(std::make_unique<Branch>("yat.t"));
        })));
        EXPECT_EQ(built, 0) << "no branch, so no child scope";
        EXPECT_TRUE(kinds_under(node).empty());

        open.set(true);
        loop.run_pending();
        EXPECT_EQ(kinds_under(node), std::vector<std::string>{"yat.t"});
        open.set(false);
        loop.run_pending();
        // Flipping to false removes the child and leaves the region itself in place; the count
        // stays at 1, as taking down builds nothing.
        EXPECT_TRUE(kinds_under(node).empty());
        EXPECT_EQ(built, 1);
    });
}

TEST_F(ChildRegionTest, TheOldChildsEffectsStopOnAFlip) {
    run([&](auto& loop) {
        start();
        auto open = reactive::create_signal(true);
        auto watched = reactive::create_signal(0);
        int runs = 0;
        auto region = ChildRegion::make([&] { return open.get(); }, [&] {
            // The effect runs once at the build and again after each change of watched, as long as
            // the child lives.
            return core::BoxedPiece(std::make_unique<Branch>("yat.t", [&] {
                (void)watched.get();
                ++runs;
            }));
        });
        build(std::make_unique<ChildRegion>(std::move(region)));
        watched.set(1);
        loop.run_pending();
        EXPECT_EQ(runs, 2);
        open.set(false);
        loop.run_pending();
        // With the child gone this change must reach nobody; an effect that had outlived its child
        // would bring runs to 3.
        watched.set(2);
        loop.run_pending();
        EXPECT_EQ(runs, 2);
    });
}

}  // namespace
}  // namespace yat::pieces
