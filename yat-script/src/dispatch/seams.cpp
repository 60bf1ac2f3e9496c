#include "dispatch/seams.hpp"

#include <cstdlib>
#include <string>

#include "yat/base/env.hpp"
#include "yat/base/process_value.hpp"
#include "yat/script/record/recorder.hpp"

namespace yat::script {

namespace {
SetOnce<AutomationSeams> seams;
}

bool install_automation_seams(AutomationSeams table) {
    return seams.set(std::make_unique<AutomationSeams>(std::move(table)));
}

const AutomationSeams* installed_seams() noexcept { return seams.get(); }

void start_recording_from_env() {
    // A path is whatever bytes the system holds, so it is not checked as UTF-8.
    const char* path = std::getenv("YAT_RECORD");
    if (path == nullptr || *path == '\0') return;
    start_recording(std::filesystem::path(std::string(path)));
}

void log_actions_from_env() {
    if (env_is("YAT_LOG_ACTIONS", "1")) start_action_log();
}

}  // namespace yat::script
