/*
 * Posts native events to handlers attached to nodes and checks what each handler sees, when it
 * runs and which reactive scope is current around it. attach_event_handler ties a handler to a
 * node and to the scope current at that moment; post_event then delivers to the node's handlers,
 * or queues the event while the tree is held. Handlers that capture test locals by reference rely
 * on delivery finishing before those locals go.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "yat/core/deferred/deferred.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/inspect.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;

class HandlerAttachment : public CoreTest {};

constexpr NodeId field{1, 7};
constexpr NodeId other{1, 8};

YAT_CORE_TEST(HandlerAttachment, AttachingFlushesWhatWaitedForTheTree) {
    std::vector<std::string> order;
    attach_event_handler(other, [&](NodeId, NativeEvent) { order.push_back("queued event"); });
    // Posted while the tree is held: the access that holds it does not flush.
    with_tree_no_flush([&](TreeHost&) {
        // Nothing is delivered here: the event waits in the queue until a later call flushes it,
        // which is the attach below.
        post_event(other, ev::Pressed{});
        defer_callback([&] { order.push_back("deferred"); });
    });
    EXPECT_TRUE(order.empty());
    // No event was posted to field, so its handler has to stay silent; the matcher accepts exactly
    // the two waiting entries and fails on a third.
    attach_event_handler(field, [&](NodeId, NativeEvent) { order.push_back("new handler"); });
    // (The dispatcher's own tree accesses may run the deferred callback first.)
    EXPECT_THAT(order, ::testing::UnorderedElementsAre("queued event", "deferred"));
}

YAT_CORE_TEST(HandlerAttachment, EachHandlerGetsItsOwnCopyInAttachmentOrder) {
    std::vector<std::string> seen;
    attach_event_handler(field, [&](NodeId, NativeEvent event) {
        // The reference points into the handler's by-value parameter, so the write below changes
        // this copy alone and the second handler still reads "typed".
        auto& text = std::get<ev::TextChanged>(event).text;
        seen.push_back("first " + text);
        text = "changed by the first";
    });
    attach_event_handler(field, [&](NodeId, NativeEvent event) {
        seen.push_back("second " + std::get<ev::TextChanged>(event).text);
    });
    post_event(field, ev::TextChanged{"typed"});
    EXPECT_EQ(seen, (std::vector<std::string>{"first typed", "second typed"}));
}

YAT_CORE_TEST(HandlerAttachment, SignalWritesOfOneDeliveryDrainOnce) {
    auto a = reactive::create_signal(0);
    auto b = reactive::create_signal(0);
    int runs = 0;
    reactive::create_effect([=, &runs] {
        a.get();
        b.get();
        ++runs;
    });
    attach_event_handler(field, [=](NodeId, NativeEvent) {
        a.set(1);
        b.set(2);
    });
    attach_event_handler(field, [=](NodeId, NativeEvent) { a.set(3); });
    // One post makes three writes: a to 1, b to 2, a to 3. Draining after each handler instead
    // would bring runs to 3.
    post_event(field, ev::Pressed{});
    EXPECT_EQ(runs, 2);  // the first run and one for the whole delivery
    EXPECT_EQ(a.get_untracked(), 3);
}

YAT_CORE_TEST(HandlerAttachment, TheHandlerRunsUnderItsOwnScopeAndGivesTheCurrentOneBack) {
    const ScopeKey piece = reactive::create_child_scope();
    const ScopeKey elsewhere = reactive::create_child_scope();
    ScopeKey inside{};
    ScopeKey created_under{};
    reactive::with_owner(piece, [&] {
        attach_event_handler(field, [&](NodeId, NativeEvent) {
            inside = reactive::current_owner();
            // What the body creates belongs to the piece's scope.
            created_under = reactive::inspect::scope(reactive::create_child_scope())->parent;
        });
    });
    // Posting under a different scope from the one used for attaching tells the two apart: the
    // body must see piece, and the poster must get elsewhere back.
    reactive::with_owner(elsewhere, [&] {
        post_event(field, ev::Pressed{});
        EXPECT_EQ(reactive::current_owner(), elsewhere);
    });
    EXPECT_EQ(inside, piece);
    EXPECT_EQ(created_under, piece);
}

YAT_CORE_TEST(HandlerAttachment, ADisposedOwnerSilencesItsHandlerWithoutALogLine) {
    yat::testing::LogCapture log;
    const ScopeKey page = reactive::create_child_scope();
    int runs = 0;
    std::vector<std::string> others;
    reactive::with_owner(page, [&] { attach_event_handler(field, [&](NodeId, NativeEvent) { ++runs; }); });
    attach_event_handler(field, [&](NodeId, NativeEvent) { others.push_back("outer"); });
    post_event(field, ev::Pressed{});
    reactive::dispose_scope(page);
    // Cleared after the disposal, so the last check covers just what the second post logs.
    log.clear();
    post_event(field, ev::Pressed{});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(others.size(), 2u) << "the node's other handlers still run";
    EXPECT_TRUE(log.lines().empty());
}

YAT_CORE_TEST(HandlerAttachment, AFailingBodyGivesTheOwnerBack) {
    const ScopeKey before = reactive::current_owner();
    const ScopeKey piece = reactive::create_child_scope();
    ScopeKey inside{};
    reactive::with_owner(piece, [&] {
        attach_event_handler(field, [&](NodeId, NativeEvent) {
            inside = reactive::current_owner();
            // The panic leaves the body while piece is current, so the owner must be restored on
            // the failure path as well.
            panic("handler failed");
        });
    });
    post_event(field, ev::Pressed{});  // contained by the dispatcher
    EXPECT_EQ(inside, piece);
    EXPECT_EQ(reactive::current_owner(), before);
}

}  // namespace
}  // namespace yat::core
