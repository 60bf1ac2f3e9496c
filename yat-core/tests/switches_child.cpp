// Prints the process-wide switches as this process sees them:
// "reduce=<0|1> profile=<summary or none>".
#include <cstdio>

#include "yat/core/memory_profile/memory_profile.hpp"

int main() {
    yat::core::start_memory_profile();
    auto summary = yat::core::memory_profile_summary(std::nullopt);
    std::printf("reduce=%d profile=%s\n", yat::core::reduce_motion_env() ? 1 : 0,
                summary ? "started" : "none");
    return 0;
}
