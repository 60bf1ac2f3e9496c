/*
 * Gives a core test's thread what it runs on: set-up installs the drain poster and, unless the
 * test opts out, a recording host with scripted answers, and tear-down removes the tree again.
 */
#include "yat/core/testing/core_test.hpp"

#include "yat/core/deferred/deferred.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core::testing {

void add_handler_table(RecordingTreeHost& host) {
    // Both lambdas share ownership of the table, so it lives as long as the host's answers do.
    auto table = std::make_shared<std::unordered_map<NodeId, std::vector<EventHandler>>>();
    host.answers.add_event_handler = [table](NodeId node, EventHandler handler) {
        (*table)[node].push_back(std::move(handler));
    };
    host.answers.event_handlers = [table](NodeId node) {
        auto found = table->find(node);
        return found == table->end() ? std::vector<EventHandler>{} : found->second;
    };
    host.answers.set_focus_state = [](NodeId node, bool focused) { record_focus(node, focused); };
}

void CoreTest::thread_set_up(reactive::testing::ManualLoop& loop) {
    // Comes before the early return, so effects are drained in tests without a tree too.
    reactive::install_drain_poster([&loop] {
        loop.post([] { run_or_defer([] { reactive::drain_effects(); }); });
    });
    if (!install_host) return;
    auto recording = std::make_unique<RecordingTreeHost>();
    host = recording.get();
    add_handler_table(*host);
    install_tree(std::move(recording));
}

void CoreTest::thread_tear_down(reactive::testing::ManualLoop&) {
    host = nullptr;
    // The body may have started without a tree or uninstalled it.
    if (tree_installed()) uninstall_tree();
}

}  // namespace yat::core::testing
