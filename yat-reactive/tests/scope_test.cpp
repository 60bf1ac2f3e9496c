// Owner scopes: the tree, the current owner and disposal order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yat/reactive/inspect.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace yat::reactive {
namespace {

using testing::LoopTest;
using testing::ManualLoop;

// Builds small scope trees and checks who owns what, and what goes away in which order when a
// scope is disposed. Scopes and nodes are created under the current owner, which with_owner()
// swaps for the length of a call. Disposing a scope takes down its child scopes, removes its own
// nodes and runs its cleanups, after which its key is dead and a second disposal does nothing.
// Nodes elsewhere that were linked to removed ones lose those edges. The inspect calls show
// parents, children and edges, and order logs show when cleanups ran.
class ScopeTest : public LoopTest {};

YAT_LOOP_TEST(ScopeTest, ScopesFormATreeUnderTheRoot) {
    struct Case {
        const char* name;
        std::function<ScopeKey()> create;
        ScopeKey expected_parent;
        std::uint32_t expected_depth;
        bool listed_by_parent;
    };
    auto child = create_child_scope();
    auto stale = create_child_scope();
    dispose_scope(stale);
    // A scope created under a stale parent still records that key and gets depth 1, but no scope
    // lists it as a child. A detached scope has a null parent and depth 0.
    const Case cases[] = {
        {"child of the root", [] { return create_child_scope(); }, root_scope(), 1, true},
        {"child of a child", [&] { return with_owner(child, [] { return create_child_scope(); }); }, child, 2, true},
        {"under a given parent", [&] { return create_scope_under(child); }, child, 2, true},
        {"under a stale parent", [&] { return create_scope_under(stale); }, stale, 1, false},
        {"detached", [] { return create_detached_scope(); }, ScopeKey::null(), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopeKey key = c.create();
        auto info = inspect::scope(key);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->parent, c.expected_parent);
        EXPECT_EQ(info->depth, c.expected_depth);
        bool listed = false;
        // If inspect finds no scope for the expected parent, `listed` stays false, which is what
        // the stale and detached rows expect.
        if (auto parent = inspect::scope(c.expected_parent))
            for (auto k : parent->children) listed = listed || k == key;
        EXPECT_EQ(listed, c.listed_by_parent);
    }
}

YAT_LOOP_TEST(ScopeTest, WithOwnerRestoresTheOwnerAlsoOnFailure) {
    auto scope = create_child_scope();
    EXPECT_THROW(with_owner(scope, [] {
                     EXPECT_NE(current_owner(), root_scope());
                     panic("build failed");
                 }),
                 Panic);
    // The panic left with_owner() while `scope` was current. Without the restore on that path,
    // everything created afterwards would belong to the wrong scope.
    EXPECT_EQ(current_owner(), root_scope());
    // The same change by hand: the swap returns the previous owner, and the caller must pass it
    // back to restore_current_owner().
    auto saved = swap_current_owner(scope);
    EXPECT_EQ(current_owner(), scope);
    restore_current_owner(saved);
    EXPECT_EQ(current_owner(), root_scope());
}

YAT_LOOP_TEST(ScopeTest, DisposalOrderIsChildrenFirstThenNodesThenCleanups) {
    std::vector<std::string> order;
    auto parent = create_child_scope();
    // Makes a cleanup that appends its own name. The name is copied into the closure because the
    // cleanup runs long after log() has returned.
    auto log = [&](std::string what) { return [&order, what] { order.push_back(what); }; };
    with_owner(parent, [&] {
        auto first = create_child_scope();
        auto second = create_child_scope();
        on_cleanup(first, log("first scope"));
        with_owner(first, [&] { create_child_scope(); });
        on_cleanup(second, log("second scope"));
        on_cleanup(parent, log("parent scope 1"));
        on_cleanup(parent, log("parent scope 2"));
    });
    dispose_scope(parent);
    // Children go in the order they were created, then the parent's own cleanups in the order they
    // were registered.
    EXPECT_EQ(order, (std::vector<std::string>{"first scope", "second scope", "parent scope 1", "parent scope 2"}));
    EXPECT_FALSE(scope_is_alive(parent));
    dispose_scope(parent);  // a second disposal does nothing
    EXPECT_EQ(order.size(), 4u);
}

YAT_LOOP_TEST(ScopeTest, DisposalRemovesNodesAndUnsubscribes) {
    auto outside = create_signal(0);
    auto scope = create_child_scope();
    Signal<int> inside;
    int runs = 0;
    NodeKey effect = with_owner(scope, [&] {
        inside = create_signal(1);
        return create_effect([&, inside] { (void)outside.get(), (void)inside.get(), ++runs; });
    });
    // This effect lives under the root but reads a signal inside the scope, so the edge crosses
    // the border. Disposal has to remove it from the watcher's side too.
    auto watcher = create_effect([inside] { (void)inside.try_get(); });
    EXPECT_EQ(inspect::node(outside.key())->subscribers.size(), 1u);
    EXPECT_EQ(inspect::node(watcher)->sources.size(), 1u);
    auto live_before = inspect::runtime().live_nodes;
    dispose_scope(scope);
    // The two nodes are the signal `inside` and the effect. `outside` and `watcher` belong to the
    // root and stay.
    EXPECT_EQ(inspect::runtime().live_nodes, live_before - 2);
    EXPECT_FALSE(inspect::node(effect));
    EXPECT_TRUE(inspect::node(outside.key())->subscribers.empty());
    EXPECT_TRUE(inspect::node(watcher)->sources.empty());
    outside.set(1);
    loop.run_pending();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(scope_is_alive(scope));
    // The size check comes first because back() on an empty list is undefined.
    EXPECT_FALSE(inspect::scope(root_scope())->children.size() > 0 &&
                 inspect::scope(root_scope())->children.back() == scope);
}

YAT_LOOP_TEST(ScopeTest, DisposingAChildThenItsParentVisitsItOnce) {
    auto parent = create_child_scope();
    auto child = with_owner(parent, [] { return create_child_scope(); });
    int cleanups = 0;
    on_cleanup(child, [&] { ++cleanups; });
    dispose_scope(child);
    EXPECT_TRUE(inspect::scope(parent)->children.empty());
    dispose_scope(parent);
    // Disposing the child took it off the parent's list, so the parent's disposal cannot reach it
    // again and run its cleanup twice.
    EXPECT_EQ(cleanups, 1);
}

YAT_LOOP_TEST(ScopeTest, DetachedAndStaleParentedScopesSurviveOtherDisposals) {
    auto scope = create_child_scope();
    auto detached = with_owner(scope, [] { return create_detached_scope(); });
    auto stale = create_child_scope();
    dispose_scope(stale);
    auto orphan = create_scope_under(stale);
    dispose_scope(scope);
    // Even the root's disposal does not reach these two, since no scope lists them as children.
    // Such a scope lives until someone disposes it by its own key.
    dispose_scope(root_scope());
    EXPECT_TRUE(scope_is_alive(detached));
    EXPECT_TRUE(scope_is_alive(orphan));
    dispose_scope(detached);
    EXPECT_FALSE(scope_is_alive(detached));
}

YAT_LOOP_TEST(ScopeTest, EffectDisposingItsOwnScopeKeepsRunningToItsEnd) {
    auto source = create_signal(0);
    auto scope = create_child_scope();
    std::vector<std::string> order;
    NodeKey effect = with_owner(scope, [&] {
        on_cleanup(scope, [&] { order.push_back("scope cleanup"); });
        return create_effect([&, scope] {
            // The first run, at creation, stops here with source at 0. The disposal happens in the
            // second run, inside a drain.
            if (source.get() == 0) return;
            dispose_scope(scope);
            order.push_back("body after disposal");
        });
    });
    source.set(1);
    loop.run_pending();
    // The cleanup runs within dispose_scope(), and then the body goes on. Its closure and captures
    // must stay alive until it returns, although the node is already gone.
    EXPECT_EQ(order, (std::vector<std::string>{"scope cleanup", "body after disposal"}));
    EXPECT_FALSE(inspect::node(effect));
    // The owner that was current before the run comes back even though the effect's scope no
    // longer exists.
    EXPECT_EQ(current_owner(), root_scope());
}

YAT_LOOP_TEST(ScopeTest, CleanupsMayUseTheRuntime) {
    auto scope = create_child_scope();
    auto flag = create_signal(false);
    int runs = 0;
    create_effect([&] { (void)flag.get(), ++runs; });
    on_cleanup(scope, [flag] {
        // A write and a creation both need the runtime, so cleanups must run after disposal has
        // let go of it. The write also wakes the effect, which gives the second run.
        flag.set(true);
        (void)create_signal(1);
    });
    dispose_scope(scope);
    loop.run_pending();
    EXPECT_EQ(runs, 2);
}

YAT_LOOP_TEST(ScopeTest, FailingCleanupDropsTheRest) {
    auto scope = create_child_scope();
    int ran = 0;
    on_cleanup(scope, [] { panic("cleanup failed"); });
    on_cleanup(scope, [&] { ++ran; });
    EXPECT_THROW(dispose_scope(scope), Panic);
    EXPECT_EQ(ran, 0);
    // The scope counts as disposed before its cleanups run, so a failing one cannot leave it half
    // alive. The second cleanup is lost, not kept for a later call.
    EXPECT_FALSE(scope_is_alive(scope));
}

// A value whose destructor uses the runtime: destroyed after the record is free.
struct ReportsOnDestruction {
    Signal<int> counter;
    bool armed = true;
    ReportsOnDestruction(Signal<int> c) : counter(c) {}
    // `armed` is not copied but starts as true again, so a copy reports its own destruction as
    // well. Declaring this constructor also means there is no implicit move.
    ReportsOnDestruction(const ReportsOnDestruction& other) : counter(other.counter) {}
    ReportsOnDestruction& operator=(const ReportsOnDestruction&) = default;
    ~ReportsOnDestruction() {
        // update() panics while the runtime is held, and a panic leaving a destructor ends the
        // process. A value destroyed too early would therefore fail loudly here.
        if (armed) counter.update([](int& n) { ++n; });
    }
};

YAT_LOOP_TEST(ScopeTest, ReleasedValuesAreDestroyedWithTheRuntimeFree) {
    auto destroyed = create_signal(0);
    auto scope = create_child_scope();
    with_owner(scope, [&] {
        auto holder = create_signal(std::make_shared<ReportsOnDestruction>(destroyed));
        create_effect([keep = std::make_shared<ReportsOnDestruction>(destroyed)] {});
        provide_context(scope, std::make_shared<ReportsOnDestruction>(destroyed));
        (void)holder;
    });
    dispose_scope(scope);
    // The three are the signal's value, the effect's capture and the context value. `destroyed`
    // belongs to the root, so it is still there to count them.
    EXPECT_EQ(destroyed.get(), 3);

    // A replaced value goes the same way.
    auto holder = create_signal(std::make_shared<ReportsOnDestruction>(destroyed));
    holder.set(nullptr);
    EXPECT_EQ(destroyed.get(), 4);
}

}  // namespace
}  // namespace yat::reactive
