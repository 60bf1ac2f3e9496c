// The state of one conformance run and this thread's run slot.
//
// The slot is empty, or holds the run that the last `run_tests` started: running
// until its task sets `done`, then finished until a `run_tests` takes the report
// out and empties the slot. The run is shared by the slot and the run's task, one
// borrow at a time. UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "conformance/test_report.hpp"
#include "yat/base/guarded.hpp"
#include "yat/core/task/task.hpp"
#include "yat/script/conformance/conformance_runner.hpp"

namespace yat::script::conformance {

struct TestRun {
    std::vector<TestResult> tests;  // in the order the tests finished
    std::vector<TestShot> shots;    // in capture order
    CapabilityMap caps;             // as the backend answered when the run started
    bool done = false;
};
using SharedRun = std::shared_ptr<Guarded<TestRun>>;

// This thread's slot.
Guarded<SharedRun>& run_slot();

// The run's task: runs the selected tests one after the other, fills the run, and
// sets `done` after the last one.
core::Task<> run_conformance_tests(RunTestsArguments arguments, core::ConformanceTestTable table, SharedRun run);

}  // namespace yat::script::conformance
