// Work cut into parts that a few threads take in turn, each the next part left:
// a thread the machine slows leaves more parts to the others rather than holding
// up the whole, which a fixed share per thread would. The caller's thread is one
// of them, and the call returns when every part has run or the work stopped.
// The trap: the parts run at once on several threads, so each must write only
// what is its own (a result slot per part) and read only what no part writes.
#pragma once

#include <cstddef>
#include <functional>

namespace yat {

// Runs `part(i)` once for each i in [0, parts) on `threads` threads (at least
// one, at most one per part). A part that answers false stops the work: no
// thread starts another part after it. `begin`, when given, runs first on each
// thread but the caller's. An exception of any thread is raised here once all
// have ended; the work stops at the part that threw.
void run_parts_in_turn(std::size_t parts, std::size_t threads, const std::function<bool(std::size_t)>& part,
                       const std::function<void()>& begin = {});

// The threads worth starting for `items` items of which each thread should have
// at least `per_thread`: from one to `most`, and no more than the cores the
// process may run on.
std::size_t threads_for(std::size_t items, std::size_t per_thread, std::size_t most);

}  // namespace yat
