// The process's one seams table for tests that script the step executor: while
// `scripted_executor` is set it answers every step `run_step` runs; unset, the
// engine's own executor runs (other tests of this process reach it too).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "yat/script_protocol/reply/response.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script::testing {

extern std::function<script_protocol::Response(script_protocol::Step, std::uint32_t)> scripted_executor;
extern std::function<bool(std::string_view)> scripted_presence;  // unset: every element is present
extern std::atomic<int> executed;                                   // steps run through the seams

// Installs the table once per process (and declares the test element ids first).
void install_scripted_seams();

}  // namespace yat::script::testing
