// The runtime record: its fresh state, node insertion and the thread lifecycle.
#include <gtest/gtest.h>

#include <thread>

#include "yat/base/thread_record.hpp"
#include "yat/reactive/inspect.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::reactive {
namespace {

using yat::testing::on_fresh_thread;

// Pins the starting numbers that other tests count from: the clock begins at 1, the creation
// counter at 0, and the root is the one live scope, at depth 0 and without a parent.
TEST(RuntimeRecord, FreshRuntimeState) {
    on_fresh_thread([] {
        auto info = inspect::runtime();
        EXPECT_EQ(info.clock, 1u);
        EXPECT_EQ(info.creation_counter, 0u);
        EXPECT_EQ(info.root, (ScopeKey{1, 1}));
        EXPECT_EQ(info.owner, info.root);
        EXPECT_EQ(info.live_nodes, 0u);
        EXPECT_EQ(info.live_scopes, 1u);
        auto root = inspect::scope(info.root);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->depth, 0u);
        EXPECT_TRUE(root->parent.is_null());
    });
}

// The creation counter is shared by all scopes, so `a` gets 0 and `b` gets 1 although their owners
// differ, and the counter then holds the next number, 2. Depth comes from the owner: 0 under the
// root, 1 under its child.
TEST(RuntimeRecord, NodesTakeCreationOrderAndOwnerDepth) {
    on_fresh_thread([] {
        auto a = create_signal(1);
        auto child = create_child_scope();
        auto b = with_owner(child, [] { return create_signal(2); });
        auto na = inspect::node(a.key());
        auto nb = inspect::node(b.key());
        ASSERT_TRUE(na && nb);
        EXPECT_EQ(na->created, 0u);
        EXPECT_EQ(nb->created, 1u);
        EXPECT_EQ(na->depth, 0u);
        EXPECT_EQ(nb->depth, 1u);
        EXPECT_EQ(nb->owner, child);
        EXPECT_EQ(na->priority, 1u);
        EXPECT_EQ(na->state, 0u);
        EXPECT_EQ(inspect::runtime().creation_counter, 2u);
    });
}

// Reusing a slot moves its version from 1 to 3. A lookup needs the version to match as well as the
// index, so the old key finds nothing even though its slot is occupied again.
TEST(RuntimeRecord, ReusedSlotGetsNextOddVersion) {
    on_fresh_thread([] {
        auto scope = create_child_scope();
        auto first = with_owner(scope, [] { return create_signal(1); });
        EXPECT_EQ(first.key().version, 1u);
        dispose_scope(scope);
        auto second = create_signal(2);
        EXPECT_EQ(second.key().index, first.key().index);
        EXPECT_EQ(second.key().version, 3u);
        EXPECT_FALSE(inspect::node(first.key()));
        EXPECT_EQ(first.try_get(), std::nullopt);
        EXPECT_EQ(second.get(), 2);
    });
}

// Creating under a dead scope does not fail. The node gets depth 0, like one made under the root,
// but it is missing from the root's list.
TEST(RuntimeRecord, NodeUnderStaleOwnerBelongsToNoScope) {
    on_fresh_thread([] {
        auto scope = create_child_scope();
        dispose_scope(scope);
        auto orphan = with_owner(scope, [] { return create_signal(7); });
        auto info = inspect::node(orphan.key());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->depth, 0u);
        EXPECT_EQ(inspect::scope(root_scope())->nodes.size(), 0u);
        dispose_scope(root_scope());  // nothing owns it: it survives every disposal
        EXPECT_EQ(orphan.get(), 7);
    });
}

TEST(RuntimeRecord, NoneAndNullKeysAreNeverLive) {
    on_fresh_thread([] {
        // A live node is made first, so the lookups below fail because of the keys and not because
        // the arena is empty.
        create_signal(1);
        EXPECT_FALSE(inspect::node(NodeKey::none()));
        EXPECT_FALSE(inspect::node(NodeKey::null()));
        EXPECT_FALSE(scope_is_alive(ScopeKey::none()));
        EXPECT_FALSE(scope_is_alive(ScopeKey::null()));
    });
}

// Destruction is final for the thread: later calls throw and no new runtime is made on demand.
// That is why this needs a thread of its own.
TEST(RuntimeRecord, UseAfterDestructionFails) {
    on_fresh_thread([] {
        auto signal = create_signal(1);
        destroy_runtime();
        EXPECT_THROW(create_signal(2), Panic);
        EXPECT_THROW(signal.get(), Panic);
        EXPECT_THROW(drain_effects(), Panic);
    });
}

TEST(RuntimeRecord, EachThreadHasItsOwnRuntime) {
    on_fresh_thread([] {
        auto signal = create_signal(5);
        // The other thread looks the key up in its own empty runtime, so `try_get` gives nothing
        // there while the value stays readable here. The lambda borrows `signal`, so the join has
        // to come before the end of this scope.
        std::thread other([&] {
            EXPECT_EQ(inspect::runtime().live_nodes, 0u);
            EXPECT_EQ(signal.try_get(), std::nullopt);
        });
        other.join();
        EXPECT_EQ(signal.get(), 5);
    });
}

}  // namespace
}  // namespace yat::reactive
