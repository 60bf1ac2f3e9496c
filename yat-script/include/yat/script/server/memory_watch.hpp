// The memory watch: samples of the process's working set written unasked on an
// automation connection, one line each, at a fixed interval.
//
// A connection has at most one `MemoryWatcher`. Starting one writes a sample at
// once on the calling thread, then a sampler thread writes one every interval
// (the interval plus the time of measuring and writing: no drift correction).
// Destroying the watcher stops it: the sampler writes one last sample and ends, and
// the destructor returns only after that line is on the connection.
//
// The working set comes from `measure_working_set`, whose source tests replace.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "yat/script/server/connection_writer.hpp"

namespace yat::script {

using WorkingSetSource = std::optional<std::uint64_t> (*)() noexcept;
// The process's working set in bytes, or none when it cannot be measured.
std::optional<std::uint64_t> measure_working_set() noexcept;
// Replaces the measurement (tests); nullptr restores the system's.
void set_working_set_source(WorkingSetSource source) noexcept;

// Writes one sample line; false when the write failed.
bool write_memory_sample(ConnectionWriter& writer);

class MemoryWatcher {
public:
    ~MemoryWatcher();
    MemoryWatcher(const MemoryWatcher&) = delete;
    MemoryWatcher& operator=(const MemoryWatcher&) = delete;

    struct State;

private:
    friend std::unique_ptr<MemoryWatcher> start_memory_watch(std::shared_ptr<ConnectionWriter>, std::uint64_t);
    MemoryWatcher() = default;
    std::shared_ptr<State> state_;
};

// `interval_ms` is greater than 0; the caller checked its range and stopped the
// previous watch. A sampler thread that cannot be started ends the process.
std::unique_ptr<MemoryWatcher> start_memory_watch(std::shared_ptr<ConnectionWriter> writer,
                                                  std::uint64_t interval_ms);

}  // namespace yat::script
