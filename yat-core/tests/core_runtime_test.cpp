#include <gtest/gtest.h>

#include "core_state.hpp"
#include "yat/core/appearance/signal_cells.hpp"
#include "yat/core/deferred/deferred.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;
using testing::RecordingTreeHost;

std::string panic_text(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Panic& failure) {
        return failure.message();
    }
    return "(no failure)";
}

TEST(CoreRuntimeRecord, StartsWithItsInitialValuesAndStaysTheSameRecord) {
    yat::testing::on_fresh_thread([] {
        EXPECT_FALSE(core_runtime_alive()) << "not made before its first use";
        DispatchGroup& dispatch = dispatch_group();
        EXPECT_TRUE(core_runtime_alive());
        EXPECT_EQ(&dispatch, &dispatch_group());
        EXPECT_FALSE(tree_installed());
        EXPECT_TRUE(dispatch.events.read()->empty());
        EXPECT_TRUE(deferred_group().deferred.read()->empty());
        EXPECT_FALSE(*dispatch.event_observer.read());
        EXPECT_EQ(dispatch_generation(), 0u);
        EXPECT_EQ(focused_node(), std::nullopt);
        EXPECT_FALSE(dispatch.flush_pending);
        EXPECT_FALSE(dispatch.dispatching);

        struct Counter {
            const char* name;
            std::uint64_t value;
            std::uint64_t initial;
        };
        const Counter counters[] = {
            {"next_menu_action_id", menu_group().next_menu_action_id, 1},
            {"next_task_id", task_group().next_task_id, 1},
            {"next_dialog_id", present_group().next_dialog_id, 1},
            {"next_nav_host_id", navigation_group().next_nav_host_id, 1},
            {"next_status_item_id", status_group().next_status_item_id, 1},
            {"next_toolbar_id", toolbar_group().next_toolbar_id, 1},
            {"next_shield_id", shield_group().next_shield_id, 1},
            {"next_image_id_a", image_group().next_image_id_a, 1},
            {"next_image_id_b", image_group().next_image_id_b, 1},
            {"frame request ids", frame_group().frame_requests.read()->next_request_id, 0},
            {"image_support[0]", image_group().image_support[0], 2},
            {"dialog_mode", present_group().dialog_mode, 2},
            {"status_mode", status_group().status_mode, 0},
            {"status_shown", status_group().status_shown, 2},
            {"locale_direction", appearance_group().locale_direction, 2},
            {"main_window version", window_group().main_window.version, 0},
            {"preferences_action", window_group().preferences_action, 0},
            {"builtin_actions[3]", menu_command_group().builtin_actions[3], 0},
        };
        for (const auto& counter : counters) EXPECT_EQ(counter.value, counter.initial) << counter.name;
        EXPECT_FALSE(navigation_group().system_back_enabled);
        EXPECT_FALSE(menu_group().menu_bar_shown);
        EXPECT_FALSE(conformance_group().captured_urls.read()->has_value());
        EXPECT_FALSE(gesture_group().gesture_signal.filled());
        EXPECT_FALSE(appearance_group().dark_appearance.filled());
    });
}

// A host whose destruction is observable.
struct CountedHost : RecordingTreeHost {
    static inline int destroyed = 0;
    ~CountedHost() override { ++destroyed; }
};

TEST(CoreRuntimeRecord, TeardownLeavesTheTreeAndRefusesLateWork) {
    const int before = CountedHost::destroyed;
    CountedHost* leaked = nullptr;
    yat::testing::on_fresh_thread([&] {
        auto host = std::make_unique<CountedHost>();
        leaked = host.get();
        install_tree(std::move(host));
        destroy_core_runtime();

        EXPECT_FALSE(tree_installed());
        bool ran = false;
        run_or_defer([&] { ran = true; });
        EXPECT_FALSE(ran);
        EXPECT_FALSE(core_runtime_available());
        EXPECT_EQ(panic_text([] { (void)menu_group(); }),
                  "cannot access a Thread Local Storage value during or after destruction");
    });
    EXPECT_EQ(CountedHost::destroyed, before);  // the installed tree outlives the record
    delete leaked;
}

TEST(CoreRuntimeRecord, ReplacingTheTreeReleasesThePreviousOne) {
    yat::testing::on_fresh_thread([] {
        const int before = CountedHost::destroyed;
        install_tree(std::make_unique<CountedHost>());
        install_tree(std::make_unique<RecordingTreeHost>());
        EXPECT_EQ(CountedHost::destroyed, before + 1);
        uninstall_tree();
        EXPECT_FALSE(tree_installed());
    });
}

class WithTree : public CoreTest {};

YAT_CORE_TEST(WithTree, FailsWithoutATree) {
    uninstall_tree();
    EXPECT_EQ(panic_text([] { with_tree([](TreeHost& tree) { tree.quit(); }); }),
              "yat: no tree installed on this thread");
    EXPECT_EQ(std::string(no_tree_message).size(), 37u);
    EXPECT_FALSE(tree_access_group().tree.is_borrowed());
    EXPECT_FALSE(try_with_tree([](TreeHost& tree) { tree.quit(); }));
}

YAT_CORE_TEST(WithTree, NestedAccessFailsAndFreesTheSlot) {
    self.host->before(TreeOp::quit, [] { with_tree([](TreeHost& tree) { tree.request_layout(); }); });
    EXPECT_THROW(with_tree([](TreeHost& tree) { tree.quit(); }), Panic);
    EXPECT_FALSE(tree_access_group().tree.is_borrowed());
    EXPECT_TRUE(tree_installed());
    with_tree([](TreeHost& tree) { tree.request_layout(); });
    EXPECT_EQ(self.host->count(TreeOp::request_layout), 1u);  // the nested one never ran
}

YAT_CORE_TEST(WithTree, AnEventPostedInAnOperationIsDispatchedBeforeTheAccessReturns) {
    const NodeId node{1, 5};
    std::vector<std::string> order;
    attach_event_handler(node, [&](NodeId, NativeEvent) { order.push_back("handler"); });
    self.host->before(TreeOp::request_layout, [&] {
        post_event(node, ev::Pressed{});
        order.push_back("operation done");
        EXPECT_TRUE(tree_installed());  // true while borrowed
        EXPECT_TRUE(dispatch_group().flush_pending);
    });
    with_tree([](TreeHost& tree) { tree.request_layout(); });
    EXPECT_EQ(order, (std::vector<std::string>{"operation done", "handler"}));
    EXPECT_FALSE(dispatch_group().flush_pending);
}

YAT_CORE_TEST(WithTree, DeferredWorkRunsAtTheEndOfTheAccessInPasses) {
    std::vector<int> order;
    self.host->before(TreeOp::request_layout, [&] {
        run_or_defer([&] {
            order.push_back(1);
            run_or_defer([&] { order.push_back(3); });  // tree free again: runs at once
            defer_callback([&] { order.push_back(4); });  // a later pass
        });
        order.push_back(0);
    });
    with_tree([](TreeHost& tree) { tree.request_layout(); });
    order.push_back(5);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 5}));
}

YAT_CORE_TEST(WithTree, TryFormsLeaveABorrowedTreeAlone) {
    const NodeId node{1, 5};
    self.host->answers.automation_snapshot = [](NodeId) {
        AutomationSnapshot snapshot;
        snapshot.text = "typed";
        return std::optional(snapshot);
    };
    EXPECT_EQ(try_node_text(node), "typed");
    std::optional<std::optional<std::string>> nested;
    self.host->before(TreeOp::quit, [&] { nested = try_node_text(node); });
    with_tree([](TreeHost& tree) { tree.quit(); });
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(*nested, std::nullopt);
    EXPECT_EQ(self.host->count(TreeOp::automation_snapshot), 1u);
}

YAT_CORE_TEST(WithTree, AFailingDeferredCallbackIsContained) {
    yat::testing::LogCapture log;
    std::vector<int> ran;
    self.host->before(TreeOp::quit, [&] {
        run_or_defer([] { throw std::runtime_error("deferred broke"); });
        run_or_defer([&] { ran.push_back(2); });
    });
    with_tree([](TreeHost& tree) { tree.quit(); });
    EXPECT_EQ(ran, std::vector<int>{2});
    EXPECT_EQ(log.count("a posted main-thread task panicked and was contained"), 1u);
    EXPECT_EQ(log.count("Cause: deferred broke"), 1u);
}

YAT_CORE_TEST(WithTree, OpenUrlIsCapturedWhileConformanceCaptures) {
    open_url("https://example.org/a");
    conformance_group().captured_urls.write()->emplace();
    open_url("https://example.org/b");
    EXPECT_EQ(self.host->count(TreeOp::open_url), 1u);
    EXPECT_EQ(**conformance_group().captured_urls.read(), std::vector<std::string>{"https://example.org/b"});
}

YAT_CORE_TEST(WithTree, DarkAppearanceIsReadWhenTheTreeIsInstalled) {
    EXPECT_TRUE(appearance_group().dark_appearance.filled());
    self.host->answers.prefers_dark = [] { return true; };
    const auto count = self.host->count(TreeOp::prefers_dark);
    const auto signal = dark_appearance_signal();
    EXPECT_FALSE(signal.get_untracked()) << "kept from the installation";
    EXPECT_EQ(dark_appearance_signal(), signal);
    EXPECT_EQ(self.host->count(TreeOp::prefers_dark), count) << "no further read";
}

TEST(CoreRuntimeRecordSignals, FillingACellFromItsOwnFillingIsReentrantInit) {
    SignalCell<int> cell;
    EXPECT_EQ(panic_text([&] {
        (void)cell.get_or_fill([&] {
            (void)cell.get_or_fill([] { return 1; });
            return 2;
        });
    }),
              "reentrant init");
    EXPECT_EQ(cell.get_or_fill([] { return 3; }), 1);  // the inner fill stands
}

TEST(CoreRuntimeRecordSignals, DarkAppearanceNeedsATree) {
    yat::testing::on_fresh_thread([] {
        EXPECT_EQ(panic_text([] { (void)dark_appearance_signal(); }), "yat: no tree installed on this thread");
        EXPECT_FALSE(appearance_group().dark_appearance.filled());
    });
}

}  // namespace
}  // namespace yat::core
