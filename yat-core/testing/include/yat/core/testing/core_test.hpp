// The gtest fixture for code that runs on the core's UI thread.
//
// Each test body runs on a fresh thread (fresh reactive and core records) with a
// `ManualLoop` and a `RecordingTreeHost` installed as the thread's tree; the tree
// is uninstalled when the body ends. The thread's drain poster posts the drain to
// the loop through `run_or_defer`, as the framework's start-up does.
//
// The recording host keeps a small handler table (`add_event_handler` /
// `event_handlers`), reports focus to the record as the tree does
// (`set_focus_state`) and answers `main_root` with `host->main_root_id`; tests
// override any of these through `host->answers`.
//
//     YAT_CORE_TEST(Dispatch, Delivers) { attach_event_handler(node, ...); post_event(node, ...); }
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "yat/core/testing/recording_tree_host.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace yat::core::testing {

class CoreTest : public reactive::testing::LoopTest {
public:
    // Set while the body runs; owned by the thread's core record.
    RecordingTreeHost* host = nullptr;
    // False: the body starts without a tree.
    bool install_host = true;

protected:

    void thread_set_up(reactive::testing::ManualLoop& loop) override;
    void thread_tear_down(reactive::testing::ManualLoop& loop) override;
};

// Gives a recording host the tree's handler table and focus reporting.
void add_handler_table(RecordingTreeHost& host);

}  // namespace yat::core::testing

#define YAT_CORE_TEST(fixture, name) YAT_LOOP_TEST(fixture, name)
