// The planner's process entry.
#include <cstdlib>

#include "tavrin/app.hpp"
#include "yat/base/log.hpp"
#include "yat/base/run_status.hpp"
#include "yat/core/memory_profile/memory_profile.hpp"
#include "yat/platform/process_memory.hpp"
#include "yat/spec/assets.hpp"

int main() {
    // The planner's windows carry its own icon, written beside the program at
    // build time, unless the environment names another; set before any thread
    // reads the environment.
    if (std::getenv("YAT_APP_ICON") == nullptr)
        if (auto folder = yat::spec::executable_dir())
            ::setenv("YAT_APP_ICON", (*folder / "icons" / "tavrin.ico").c_str(), 0);
    yat::core::start_memory_profile();
    const int status = tavrin::app_main();
    if (auto summary = yat::core::memory_profile_summary(yat::platform::process_working_set()))
        YAT_LOG(info, "tavrin", "Memory usage: {}", *summary);
    return yat::run_failed() ? EXIT_FAILURE : status;
}
