// The conformance runner: the `tests` and `run_tests` steps.
//
// `run_tests` starts a run of the selected registered tests as a task of the UI
// thread and answers "tests running" (retryable) until the run is over; the
// automation server repeats a retryable reply until the step's deadline, so one
// request normally waits for the whole run. The first `run_tests` after the run
// ended answers its report and empties the slot; the next one starts a new run.
// Each test's steps run through the step executor (step_driver.hpp), one at a time,
// inside the run's task, so other requests are served between them.
//
// Trap: a run keeps the filter, shots policy and limit it was started with; a
// `run_tests` sent while it runs only asks for its end.
//
// UI thread only. `table` is the link-time table (tests pass their own); the
// registry's run-time tests are always added to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/conformance/registry.hpp"
#include "yat/script_protocol/reply/response.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script {

struct RunTestsArguments {
    std::vector<std::string> filter{};
    script_protocol::ShotsPolicy shots = script_protocol::ShotsPolicy::OnFailure;
    std::optional<double> case_timeout_secs{};
};

script_protocol::Response handle_run_tests(const RunTestsArguments& arguments,
                                           core::ConformanceTestTable table = core::TESTS);
// The listing of the registered tests: {kind, name, proves, requires} each.
script_protocol::Response handle_tests(core::ConformanceTestTable table = core::TESTS);

// Whether a filter selects the name: empty selects all; else the first pattern that
// matches. Byte-wise; "*" stands for any run of bytes, nothing else is special.
bool matches_filter(const std::vector<std::string>& filter, std::string_view name);

}  // namespace yat::script
