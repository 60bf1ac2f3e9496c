/*
 * Samples a byte count at start and again after every sleep on a detached background thread, then
 * formats the totals as one line. The object and the thread share a State whose mutex guards the
 * counters and flags. summary() adds a final sample and sets the stopped flag, which the thread
 * sees once its current sleep ends. The process-wide instance samples the working set and is
 * started only when YAT_MEMORY_PROFILE is 1.
 */
#include "yat/core/memory_profile/memory_profile.hpp"

#include <chrono>
#include <fmt/core.h>
#include <mutex>
#include <system_error>
#include <thread>

#include "yat/base/env.hpp"
#include "yat/base/panic.hpp"
#include "yat/platform/process_memory.hpp"

namespace yat::core {

struct MemoryStatistics::State {
    SampleFn sample;
    SleepFn sleep;
    mutable std::mutex mutex;
    bool started = false;
    bool stopped = false;
    std::optional<std::uint64_t> min, max, last;
    unsigned __int128 sum = 0;
    std::uint64_t count = 0;
    bool thread_alive = false;

    // Caller holds the mutex.
    void record(std::optional<std::uint64_t> sample) {
        // An empty sample still replaces the last one, so the summary ends with "unknown", but it
        // leaves min, max, sum and count as they were.
        last = sample;
        if (!sample) return;
        ++count;
        sum += *sample;
        if (!min || *sample < *min) min = sample;
        if (!max || *sample > *max) max = sample;
    }
};

MemoryStatistics::MemoryStatistics(SampleFn sample, SleepFn sleep) : state_(std::make_shared<State>()) {
    state_->sample = std::move(sample);
    state_->sleep = std::move(sleep);
}

bool MemoryStatistics::start() {
    std::lock_guard lock(state_->mutex);
    if (state_->started) return false;
    state_->started = true;
    state_->record(state_->sample());
    try {
        // Set while start() holds the mutex, so the new thread cannot record or clear the flag
        // before start() returns.
        state_->thread_alive = true;
        // The thread keeps its own shared_ptr, so the State outlives a MemoryStatistics destroyed
        // during a sleep.
        std::thread([state = state_] {
            for (;;) {
                state->sleep();
                std::lock_guard lock(state->mutex);
                if (state->stopped) {
                    state->thread_alive = false;
                    return;
                }
                state->record(state->sample());
            }
        }).detach();
    } catch (const std::system_error&) {
        state_->thread_alive = false;
        panic("failed to spawn thread");
    }
    return true;
}

std::optional<std::string> MemoryStatistics::summary(std::optional<std::uint64_t> final_sample) {
    std::lock_guard lock(state_->mutex);
    auto& s = *state_;
    if (!s.started) return std::nullopt;
    // Only the first summary records and stops; later calls ignore their argument and print the
    // same figures.
    if (!s.stopped) {
        s.record(final_sample);
        s.stopped = true;
    }
    auto megabytes = [](std::optional<double> bytes) {
        return bytes ? fmt::format("{:.2f}", *bytes / 1'000'000.0) : std::string("unknown");
    };
    auto as_double = [](std::optional<std::uint64_t> v) -> std::optional<double> {
        if (!v) return std::nullopt;
        return static_cast<double>(*v);
    };
    std::optional<double> average;
    // With no samples the average stays empty and prints "unknown". Samples of 10,000,000 and
    // 20,000,000 bytes give 15.00 MB.
    if (s.count) average = static_cast<double>(s.sum) / static_cast<double>(s.count);
    return fmt::format("Memory profile: min {} MB, max {} MB, avg {} MB, end {} MB ({} samples; 1s interval)",
                       megabytes(as_double(s.min)), megabytes(as_double(s.max)), megabytes(average),
                       megabytes(as_double(s.last)), s.count);
}

bool MemoryStatistics::sampler_running() const {
    std::lock_guard lock(state_->mutex);
    return state_->thread_alive;
}

std::uint64_t MemoryStatistics::sample_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->count;
}

namespace {

MemoryStatistics& process_statistics() {
    // Never deleted, so it can still be used while other statics are destroyed at exit.
    static auto* statistics = new MemoryStatistics(
        [] { return platform::process_working_set(); },
        [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    return *statistics;
}

}  // namespace

void start_memory_profile() {
    if (!env_is("YAT_MEMORY_PROFILE", "1")) return;
    (void)process_statistics().start();
}

std::optional<std::string> memory_profile_summary(std::optional<std::uint64_t> final_sample) {
    return process_statistics().summary(final_sample);
}

bool reduce_motion_env() {
    static const bool reduce = env_is("YAT_TEST_FAST", "1") || env_is("YAT_REDUCE_MOTION", "1");
    return reduce;
}

}  // namespace yat::core
