// The planner's entry: the start-up the framework offers so far.
#include "tavrin/element_ids.hpp"
#include "tavrin/nav_state.hpp"
#include "yat/base/log.hpp"
#include "yat/core/memory_profile.hpp"
#include "yat/platform/process_memory.hpp"

int main() {
    yat::init_logging();
    tavrin::register_element_ids();
    tavrin::install_nav_state_store();
    yat::core::start_memory_profile();
    YAT_LOG(info, "tavrin", "Tavrin 1.0.2 started; the planner window is not available in this build yet");
    if (auto summary = yat::core::memory_profile_summary(yat::platform::process_working_set()))
        YAT_LOG(info, "tavrin", "Memory usage: {}", *summary);
    return 0;
}
