// Whether the process's run failed although the program ends through its own
// path. A layer that learns its run cannot go on well (its display went away)
// says so and lets the program end as usual, its exit handlers included, so
// what they finish (replies owed, transfers in flight) is not cut off. The
// program's `main` then returns a failed status, and no clean-exit report is
// written for the run.
#pragma once

#include <atomic>

namespace yat {

namespace detail {
inline std::atomic<bool> run_failed{false};
}

inline void note_run_failed() noexcept { detail::run_failed.store(true); }
inline bool run_failed() noexcept { return detail::run_failed.load(); }

}  // namespace yat
