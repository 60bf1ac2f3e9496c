// The step executor: performs one automation step against the live UI and answers
// its reply.
//
// It runs on the UI thread only, once per attempt (`run_step` calls it and adds the
// evidence and the motion setting afterwards). It never waits: whatever is not
// there yet (an element not mounted, transitions still settling) is a retryable
// failure, found before anything is injected, and the dispatcher repeats the step.
// Once a step has begun to post events it runs to its end. Every tree access is one
// `with_tree` borrow followed by the flush; events go in through the core's
// `post_event`, as the backend's would, so handlers cannot tell a scripted gesture
// from a real one.
//
// Trap: the executor keeps no state between steps, except the element-id catalogue
// (built once per process), the count of unconfirmed focus attempts and the record
// of failed in-process screenshots (both for the process), and the scripted
// modifiers, which it holds only inside one step and always releases.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "yat/core/element_id/element_id.hpp"
#include "yat/script_protocol/reply/response.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script {

// One attempt of `step`; `sequence` is the dispatch number, read by capture steps.
script_protocol::Response execute_step(script_protocol::Step step, std::uint32_t sequence);

// The `id_catalog` reply for a catalogue, or for the text of its failed build.
script_protocol::Response catalogue_reply(
    const std::expected<std::span<const core::ElementIdEntry>, std::string>& catalogue);

// Whether a node carries the element id now (UI thread); the evidence of steps that
// skip a missing element asks it.
bool element_mounted(std::string_view id);

}  // namespace yat::script
