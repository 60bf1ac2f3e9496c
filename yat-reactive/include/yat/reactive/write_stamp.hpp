// A signal's write stamp: where it stands in the thread's order of writes.
//
// Every notifying write (`set`, `update`, a changed `set_if_changed`, `notify`)
// gives the signal a stamp from one per-thread clock, so stamps only grow and no
// two writes share one: two reads of a stamp that differ saw at least one write
// between them. Code that keeps a record of its own writes beside a signal can tie
// each write to the stamps before and after it, and tell a write it recorded from
// one made elsewhere.
//
// Untracked: reading a stamp subscribes nothing. 0 for a disposed signal. UI
// thread only, like the signal.
#pragma once

#include <cstdint>

#include "yat/base/keys.hpp"

namespace yat::reactive {

std::uint64_t write_stamp(NodeKey signal);

}  // namespace yat::reactive
