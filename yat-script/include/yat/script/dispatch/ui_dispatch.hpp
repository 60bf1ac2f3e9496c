// Carrying automation steps from the server thread to the UI thread and back.
//
// `dispatch_to_ui_thread` posts each attempt through `MAIN_POSTER` with a promise of
// its own and waits for it, bounded by the larger of the step's window and the
// main-thread time-out (`YAT_SCRIPT_MAIN_TIMEOUT_SECS`, else 30 s): a stalled UI
// thread costs the client one "did not respond" reply, never a hang. Failures
// marked retryable are retried until the window has passed. An attempt given up on
// is flagged abandoned; the UI thread skips it if it has not started yet. A reply
// the UI thread gives is owed until the server has written it, and the process's
// end waits for it: a step that ends the application is still answered.
//
// `run_step` runs one step on the UI thread through the step executor
// (step_executor.hpp) and adds the evidence of which declared element family it
// touched. The executor and the element lookup may be replaced once per process
// (tests script them), and are the engine's own otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "yat/script/server/automation_timings.hpp"
#include "yat/script_protocol/reply/response.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script {

struct AutomationSeams {
    // Runs a step on the UI thread; the sequence number goes to capture checkpoints.
    std::function<script_protocol::Response(script_protocol::Step, std::uint32_t sequence)> execute_step;
    // Whether an element with this id exists now (UI thread).
    std::function<bool(std::string_view id)> element_present;
};
// Once per process; later calls keep the first table and return false. A member
// left empty keeps its default.
bool install_automation_seams(AutomationSeams seams);

// The next dispatch sequence number: 1 first, one process-wide counter shared with
// the conformance runner.
std::uint32_t next_dispatch_sequence() noexcept;

// Server thread: blocks until the step has a final reply.
script_protocol::Response dispatch_to_ui_thread(const script_protocol::Step& step,
                                                const AutomationTimings& timings);

// UI thread: runs one step and adds its evidence and the motion setting.
script_protocol::Response run_step(script_protocol::Step step, std::uint32_t sequence);

// The main-thread time-out in seconds: the environment's value when it is a finite
// number above 0 (one optional "+", nothing around it), else `fallback`; clamped to
// seven days.
double main_thread_timeout_secs(double fallback);

}  // namespace yat::script
