// The optional memory-profile sampler and the process-wide motion switch.
//
// With `YAT_MEMORY_PROFILE=1` the process samples its working set once a second on
// a detached thread; the exit log line carries the summary. The sampler runs once
// per process and ends within a second of the summary being taken. The process
// instance is leaked on purpose: the detached thread may outlive everything else.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace yat::core {

// Statistics with an injectable sample and sleep, so tests can drive them.
class MemoryStatistics {
public:
    using SampleFn = std::function<std::optional<std::uint64_t>()>;
    using SleepFn = std::function<void()>;  // one sampling interval

    MemoryStatistics(SampleFn sample, SleepFn sleep);

    // Takes the first sample and starts the sampler thread; false when already started.
    bool start();
    // The "Memory profile: ..." text; nothing when the sampler never started. The
    // first call records `final_sample` and stops the sampler.
    std::optional<std::string> summary(std::optional<std::uint64_t> final_sample);

    bool sampler_running() const;
    std::uint64_t sample_count() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Starts the process's sampler when `YAT_MEMORY_PROFILE` is exactly "1".
void start_memory_profile();
// The process summary, given the final sample; nothing when no sampler runs.
std::optional<std::string> memory_profile_summary(std::optional<std::uint64_t> final_sample);

// True when `YAT_TEST_FAST` or else `YAT_REDUCE_MOTION` is exactly "1"; decided once
// per process. It overrides the platform's own reduced-motion setting.
bool reduce_motion_env();

}  // namespace yat::core
