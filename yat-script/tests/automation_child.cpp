// A process that starts automation from its environment, as the application does,
// and reports on standard output what start-up did: whether it started the
// recorder and the action log, and how many threads the process has after it ("once"),
// idles until it is ended ("idle"), prints the first dispatch sequence number
// a fresh process draws ("sequence"), or runs a UI thread whose first step ends
// the process as a closed main window does ("end" and the length of its reply's
// picture text).

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

#include "yat/base/log.hpp"
#include "yat/core/testing/in_memory_backend.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/script/dispatch/ui_dispatch.hpp"
#include "yat/script/record/recorder.hpp"
#include "yat/script/startup/automation_startup.hpp"

namespace {

// The UI thread's queue; leaked, since the server thread may post to it while the
// process ends.
struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<yat::reactive::PostedTask> tasks;
    bool ended = false;  // UI thread only
};

// The main thread as the UI thread: the first step answers with a long reply and
// ends the loop, and the process ends as the application's does when the loop
// returns, while the server thread still has the reply to write.
int serve_one_step_then_end(std::size_t reply_bytes) {
    auto* queue = new Queue;
    yat::reactive::install_main_poster([queue](yat::reactive::PostedTask task) {
        const std::lock_guard lock(queue->mutex);
        queue->tasks.push_back(std::move(task));
        queue->posted.notify_one();
    });
    auto backend = std::make_unique<yat::core::testing::InMemoryBackend>(nullptr);
    const yat::core::NativeHandle root = backend->main_root_view();
    yat::core::install_tree(yat::core::tree_new(std::move(backend), root, 800, 600));
    yat::script::install_automation_seams({.execute_step =
                                               [queue, reply_bytes](yat::script_protocol::Step, std::uint32_t) {
                                                   auto reply = yat::script_protocol::Response::success();
                                                   reply.png_base64 = std::string(reply_bytes, 'A');
                                                   queue->ended = true;
                                                   return reply;
                                               },
                                           .element_present = {}});
    yat::script::start_automation_from_env();
    while (!queue->ended) {
        yat::reactive::PostedTask task;
        {
            std::unique_lock lock(queue->mutex);
            queue->posted.wait(lock, [&] { return !queue->tasks.empty(); });
            task = std::move(queue->tasks.front());
            queue->tasks.pop_front();
        }
        task();
    }
    yat::core::uninstall_tree();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "sequence") == 0) {
        std::printf("sequence %u\n", yat::script::next_dispatch_sequence());
        return 0;
    }
    yat::init_logging();
    if (argc > 2 && std::strcmp(argv[1], "end") == 0) return serve_one_step_then_end(std::stoul(argv[2]));
    yat::script::start_automation_from_env();
    if (yat::script::recording_on()) std::printf("recording\n");
    if (yat::script::action_log_on()) std::printf("log actions\n");
    if (argc > 1 && std::strcmp(argv[1], "idle") == 0) {
        for (;;) ::pause();
    }
    std::size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    std::printf("threads %zu\n", threads);
    return 0;
}
