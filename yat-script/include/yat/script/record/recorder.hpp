// The action recorder and the action log: what a person does in the running
// application, as a script and as lines on standard error.
//
// Both only observe, on the UI thread: the core shows the recorder every node
// event it accepts (the event observer) and every new route (the route observer).
// A tap, a text change, a committed value, a selection, an activation, a toggle or
// a navigation on an element with an element id becomes one step, when a person
// did it (yat/core/dispatch/person_input.hpp): what the program does by itself,
// its start-up route, the row it selects or the text it fills in after a create,
// the routes of a window that closes, is neither logged nor kept. While recording,
// the steps are kept (typing into one field keeps only the final text; a tap whose
// handler navigates at once becomes the navigation) and the recording file is
// replaced with the whole script after each action: it always holds a complete
// script, and a failed write keeps the previous one. Recording implies the log.
//
// The state is this thread's own and lives as long as it; there is no stop.
// The trap: a field in secure entry shows the observer a mask, never its text;
// the recorder logs that field's typing as not recorded and keeps no step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "yat/core/events/native_event.hpp"

namespace yat::script {

// ---- Switching on (start-up) ------------------------------------------------------------

// Records into `path` from now on; the file holds an empty script at once. Called
// again, keeps the steps recorded so far and only changes the file.
void start_recording(std::filesystem::path path);
// Logs every action on standard error, recording or not.
void start_action_log();

// Whether this thread records, and whether it logs actions.
bool recording_on();
bool action_log_on();

// ---- The hooks, as the core calls them --------------------------------------------------

void record_event_hook(std::uint64_t target, const core::NativeEvent& event);
void record_route_hook(const std::string& route, const std::optional<std::string>& label);

}  // namespace yat::script
