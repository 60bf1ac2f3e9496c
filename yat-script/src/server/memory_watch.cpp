/*
 * Measures the process's working set and streams samples of it to one client. Starting a watch
 * writes the first sample on the caller's thread, then hands the writer to a sampler thread that
 * writes another after each interval. The sampler ends when a write fails or when the watcher is
 * destroyed; the destructor raises the stop flag, wakes the thread and joins it.
 */
#include "yat/script/server/memory_watch.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/platform/process_memory.hpp"
#include "yat/script_protocol/reply/response.hpp"

namespace yat::script {

namespace sp = yat::script_protocol;

namespace {
std::atomic<WorkingSetSource> working_set_source{nullptr};

// Far beyond any interval the protocol accepts; keeps the wait's deadline finite.
constexpr std::uint64_t longest_wait_ms = 7ULL * 24 * 3600 * 1000;
}  // namespace

std::optional<std::uint64_t> measure_working_set() noexcept {
    // Loaded once, so the pointer tested for null is the one called even if another thread
    // replaces the source meanwhile.
    const WorkingSetSource source = working_set_source.load(std::memory_order_acquire);
    return source != nullptr ? source() : platform::process_working_set();
}

void set_working_set_source(WorkingSetSource source) noexcept {
    working_set_source.store(source, std::memory_order_release);
}

bool write_memory_sample(ConnectionWriter& writer) {
    sp::Response sample = sp::Response::success();
    sample.memory_sample = sp::MemorySample{.bytes = measure_working_set(), .metric = "working_set"};
    return writer.write_line(sp::response_line(sample));
}

// The stop channel: a flag and a condition variable. The thread lives here so the
// sampler never reaches anything the watcher's owner destroys.
struct MemoryWatcher::State {
    std::mutex mutex;
    std::condition_variable stop_sent;
    bool stop = false;
    std::thread sampler;
};

namespace {
void memory_watch_loop(MemoryWatcher::State& state, std::shared_ptr<ConnectionWriter> writer,
                       std::uint64_t interval_ms) {
    const auto interval = std::chrono::milliseconds(std::min(interval_ms, longest_wait_ms));
    for (;;) {
        bool stopped = false;
        {
            std::unique_lock lock(state.mutex);
            // The predicate makes a stop raised before the wait return at once, and a spurious
            // wake-up go on waiting. It is false when the interval simply ran out. The lock ends
            // with this block, so a slow write never holds the mutex.
            stopped = state.stop_sent.wait_for(lock, interval, [&] { return state.stop; });
        }
        // A stop still writes one last sample, so the client sees where memory ended.
        if (!write_memory_sample(*writer) || stopped) return;
    }
}
}  // namespace

std::unique_ptr<MemoryWatcher> start_memory_watch(std::shared_ptr<ConnectionWriter> writer,
                                                  std::uint64_t interval_ms) {
    std::unique_ptr<MemoryWatcher> watcher(new MemoryWatcher());
    watcher->state_ = std::make_shared<MemoryWatcher::State>();
    (void)write_memory_sample(*writer);
    try {
        // The thread shares ownership of the state and the writer, so both last as long as the
        // loop uses them.
        watcher->state_->sampler = std::thread([state = watcher->state_, writer = std::move(writer), interval_ms] {
            if (auto failure = contain([&] { memory_watch_loop(*state, writer, interval_ms); }))
                YAT_LOG(error, "yat_script", "yat-script: memory watch failed: {}", *failure);
        });
    } catch (const std::system_error&) {
        abort_process("failed to spawn thread");
    }
    return watcher;
}

MemoryWatcher::~MemoryWatcher() {
    if (!state_) return;
    {
        // Without the lock, the stop could fall between the sampler's check of the flag and its
        // sleep; the wake-up would be lost and the join could last a whole interval.
        const std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->stop_sent.notify_all();
    // Waits for the last sample to be written. A sampler that ended early on a failed write is
    // still joinable and must be joined too.
    if (state_->sampler.joinable()) state_->sampler.join();
}

}  // namespace yat::script
