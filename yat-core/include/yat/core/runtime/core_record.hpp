// The core's per-thread record as every module sees it: whether it can still be
// used, and its teardown.
//
// The record itself is private: each module keeps its state in a group of its
// own and offers functions to the others. What every module does need is the
// record's lifetime, for code that may run while the thread ends (a cleanup, a
// destructor): such code asks first and does nothing once the record is gone.
// The one trap: asking does not make the record stay; ask again after anything
// that may end the thread's records.
#pragma once

namespace yat::core {

// Whether this thread's record can be used: created now when it did not exist
// yet; false during and after its teardown.
bool core_runtime_available();
// Whether this thread's record exists and is alive, without creating it.
bool core_runtime_alive() noexcept;
// Tears this thread's record down (the UI thread at exit, in its order of
// teardown; tests). Later use is a Panic; the few operations that must not fail
// answer as without a record. A record still alive at thread exit is torn down then.
void destroy_core_runtime() noexcept;

}  // namespace yat::core
