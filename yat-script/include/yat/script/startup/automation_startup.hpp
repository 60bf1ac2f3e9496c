// Switching the automation engine on from the process's environment.
//
// `start_automation_from_env` runs once, on the thread that becomes the UI thread,
// before the framework's run: `YAT_RECORD` (a path, raw bytes) starts the action
// recorder, `YAT_LOG_ACTIONS` = "1" switches the action log on, and
// `YATSCRIPT_PORT` with `YATSCRIPT_TOKEN` start the automation server on a detached
// thread. Unset or malformed values start nothing and say nothing; an empty token
// is refused with one error line, since it would let any local process drive the
// application. With the server started, the process's end waits (up to the send
// time-out) until the reply of every step the UI thread ran is written: a step
// that closes the main window is answered like any other.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace yat::script {

void start_automation_from_env();

// A port as `YATSCRIPT_PORT` gives it: one optional "+", then decimal digits only,
// at most 65535; leading zeros allowed.
std::optional<std::uint16_t> parse_automation_port(std::string_view text) noexcept;

}  // namespace yat::script
