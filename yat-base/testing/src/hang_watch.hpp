// A test stuck where none of its own waits can see it (a call that blocks, as a
// round trip to a server that stopped answering) runs on until the runner's
// time-out ends the process without a word. The watch says it instead, once the
// test has run past every wait's bound or the runner's end is near: the test,
// where the process's main thread stands, and what each process it started is
// doing; those processes are ended with it, and the run fails.
//
// The runner's end is read from YAT_TEST_TIMEOUT (seconds from the process's
// start), which the CTest entries set. The main thread's stack is printed from a
// signal (SIGUSR2) sent to it; no test may take that signal for its own.
#pragma once

namespace yat::testing {

// Appends the watch to GoogleTest's listeners; called on the main thread, which
// runs the tests.
void watch_for_hangs();

}  // namespace yat::testing
