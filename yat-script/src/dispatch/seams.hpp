// The seams table as the engine's own files reach it.
#pragma once

#include "yat/script/dispatch/ui_dispatch.hpp"

namespace yat::script {

// The installed table, or null before anyone installed one.
const AutomationSeams* installed_seams() noexcept;

// The recorder entries of start-up: each does nothing while its variable is unset.
void start_recording_from_env();
void log_actions_from_env();

}  // namespace yat::script
