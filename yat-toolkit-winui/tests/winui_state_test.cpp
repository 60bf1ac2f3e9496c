// The backend's per-thread record, event emission and the batches one posted
// task settles.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "winui_test_support.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/state/relayout.hpp"

namespace yat::winui {
namespace {

namespace ev = core::ev;
using testing::EventLog;
using testing::HeldPosts;
using testing::on_ui_thread;

TEST(WinuiEmission, WithoutASinkTheEventIsDroppedWithItsPayload) {
    on_ui_thread([] {
        emit_native_event(3, ev::TextChanged{std::string(64, 'x')});  // the sanitizer sees the text freed
        EventLog log;
        log.install();
        // Installing an empty sink after a real one takes the first out again, so the second event
        // is dropped too and the log stays empty.
        install_event_sink(nullptr);
        emit_native_event(3, ev::Pressed{});
        EXPECT_TRUE(log.events.empty());
    });
}

TEST(WinuiEmission, ASinkThatEmitsAgainSeesTheNestedEventInsideTheFirst) {
    on_ui_thread([] {
        std::vector<std::string> order;
        // The handler emits from inside itself. The nested event is delivered at once, not queued,
        // so node 2 begins and ends before node 1 ends. Only Pressed emits again, and the nested
        // event is Submitted, so the recursion stops after one level.
        install_event_sink([&](std::uint64_t node, core::NativeEvent event) {
            order.push_back("begin " + std::to_string(node));
            if (std::holds_alternative<ev::Pressed>(event)) emit_native_event(node + 1, ev::Submitted{});
            order.push_back("end " + std::to_string(node));
        });
        emit_native_event(1, ev::Pressed{});
        EXPECT_EQ(order, (std::vector<std::string>{"begin 1", "begin 2", "end 2", "end 1"}));
    });
}

TEST(WinuiEmission, ANewSinkReplacesAndDropsTheOldOneAndOtherThreadsHaveNone) {
    on_ui_thread([] {
        auto token = std::make_shared<int>(0);
        install_event_sink([token](std::uint64_t, core::NativeEvent) {});
        // One count is the local token and one the copy inside the installed sink. Back at 1 after
        // the next install, the old sink has been destroyed, not just bypassed.
        EXPECT_EQ(token.use_count(), 2);
        EventLog log;
        log.install();
        EXPECT_EQ(token.use_count(), 1);
        std::thread([] { emit_native_event(7, ev::Pressed{}); }).join();
        EXPECT_TRUE(log.events.empty()) << "a foreign thread reaches its own, empty record";
    });
}

TEST(WinuiState, FieldTextsEchoOnlyWhatTheProgramWrote) {
    on_ui_thread([] {
        EventLog log;
        log.install();
        // The remembered text is compared with each report for node 4. Equal reports are swallowed
        // as often as they come, but the first different one is passed on and clears the memory.
        // After "typed", the same "set by code" therefore counts as a user edit and is the second
        // event.
        remember_programmatic_text(4, "set by code");
        callbacks::on_field_text(4, "set by code");  // the program's own write: suppressed, kept
        callbacks::on_field_text(4, "set by code");
        callbacks::on_field_text(4, "typed");         // a user edit: reported, the write forgotten
        callbacks::on_field_text(4, "set by code");
        ASSERT_EQ(log.events.size(), 2u);
        EXPECT_EQ(log.events[0].second, core::NativeEvent(ev::TextChanged{"typed"}));
        EXPECT_EQ(log.events[1].second, core::NativeEvent(ev::TextChanged{"set by code"}));
    });
}

TEST(WinuiState, UseAfterTheRecordWasTornDownPanics) {
    on_ui_thread([] {
        install_event_sink(nullptr);
        // From here on, access must panic rather than quietly create a fresh record, which would
        // hide calls that arrive after the teardown.
        destroy_backend_state();
        EXPECT_THROW(event_sink(), Panic);
        EXPECT_THROW(store_main_window_size({1, 2}), Panic);
    });
}

class WinuiRelayout : public core::testing::CoreTest {};

YAT_CORE_TEST(WinuiRelayout, TenSizeReportsPostOneFlushThatMarksEachLiveNodeOnce) {
    HeldPosts posts;
    const core::NodeId gone{3, 1};
    // Node 3 is reported as no longer in the tree, so the flush has to leave it out when it marks
    // nodes.
    self.host->answers.contains = [&](core::NodeId node) { return node != gone; };
    // Thirty reports for three nodes queue a single post. Repeats collapse, and without the
    // missing node 3 the flush marks 4 and 5 once each, then lays out once.
    for (int round = 0; round < 10; ++round)
        for (std::uint32_t index : {5u, 3u, 4u}) callbacks::on_text_field_size(core::NodeId{index, 1}.bits());
    ASSERT_EQ(posts.posts.size(), 1u);
    // Forget calls made while reporting, so the counts belong to the flush alone.
    self.host->clear_calls();
    posts.run_all();
    EXPECT_EQ(self.host->count(core::TreeOp::mark_needs_layout), 2u);
    EXPECT_EQ(self.host->count(core::TreeOp::layout_if_needed), 1u);
    // A report after the flush starts a new batch.
    callbacks::on_text_field_size(core::NodeId{5, 1}.bits());
    EXPECT_EQ(posts.posts.size(), 1u);
    posts.run_all();
}

YAT_CORE_TEST(WinuiRelayout, ABusyTreeDropsTheBatch) {
    HeldPosts posts;
    callbacks::on_text_field_size(core::NodeId{5, 1}.bits());
    self.host->clear_calls();
    // The flush runs while the tree is already in use by with_tree, so it cannot enter it. The
    // batch is discarded: nothing is marked, and the pending set is empty instead of waiting for
    // another try.
    core::with_tree([&](core::TreeHost&) { posts.run_all(); });
    EXPECT_EQ(self.host->count(core::TreeOp::mark_needs_layout), 0u);
    EXPECT_TRUE(take_pending_relayout().empty());
}

// Loaded reports are batched in the same way as size reports: two nodes, one post, two marks and
// one layout.
YAT_CORE_TEST(WinuiRelayout, LoadedReportsOfOneTurnAreSettledByOneTask) {
    HeldPosts posts;
    self.host->answers.contains = [](core::NodeId) { return true; };
    callbacks::on_control_loaded(core::NodeId{8, 1}.bits());
    callbacks::on_control_loaded(core::NodeId{9, 1}.bits());
    ASSERT_EQ(posts.posts.size(), 1u);
    self.host->clear_calls();
    posts.run_all();
    EXPECT_EQ(self.host->count(core::TreeOp::mark_needs_layout), 2u);
    EXPECT_EQ(self.host->count(core::TreeOp::layout_if_needed), 1u);
}

YAT_CORE_TEST(WinuiRelayout, TheMainWindowsTitleInsetReachesTheCoreOnALaterTurn) {
    HeldPosts posts;
    // no_node means the main window. Its inset is posted rather than applied inside the callback,
    // and becomes the top edge of the safe area of the main root once the post runs.
    callbacks::on_title_inset(no_node, 12.5);
    ASSERT_EQ(posts.posts.size(), 1u);
    posts.run_all();
    EXPECT_EQ(core::safe_area(self.host->main_root_id), (core::EdgeInsets{12.5, 0, 0, 0}));
    callbacks::on_title_inset(core::NodeId{6, 1}.bits(), 3);  // a secondary window: at once
    EXPECT_TRUE(posts.posts.empty());
    EXPECT_EQ(core::safe_area(core::NodeId{6, 1}), (core::EdgeInsets{3, 0, 0, 0}));
}

class WinuiWithoutTree : public core::testing::CoreTest {
public:
    // Switched off in the constructor, so the choice is made before the test body runs and no tree
    // host is there when the callback arrives.
    WinuiWithoutTree() { install_host = false; }
};

YAT_CORE_TEST(WinuiWithoutTree, ATitleInsetBeforeTheTreeIsKeptForTheFirstWindow) {
    HeldPosts posts;
    yat::testing::LogCapture log(LogLevel::error);
    callbacks::on_title_inset(no_node, 7);
    // With no tree to apply it to, the inset causes neither a post nor an error. The front() call
    // in the next check is evaluated only when that check fails, so it does not touch an empty
    // list.
    EXPECT_TRUE(posts.posts.empty());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

}  // namespace
}  // namespace yat::winui
