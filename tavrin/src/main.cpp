// The planner's process entry.
#include "tavrin/app.hpp"
#include "yat/base/log.hpp"
#include "yat/core/memory_profile/memory_profile.hpp"
#include "yat/platform/process_memory.hpp"

int main() {
    yat::core::start_memory_profile();
    const int status = tavrin::app_main();
    if (auto summary = yat::core::memory_profile_summary(yat::platform::process_working_set()))
        YAT_LOG(info, "tavrin", "Memory usage: {}", *summary);
    return status;
}
