// The application's claim to run as the only instance for its id.
#include "yat/core/documents/documents.hpp"
#include "yat/platform/single_instance.hpp"
#include "yat/spec/app_paths.hpp"

namespace yat::core {

bool claim_single_instance() {
    // The owner's claim listens until the process ends: kept on purpose, never
    // released (a hand-over may arrive while the process exits).
    static platform::InstanceClaim* owner = nullptr;
    if (owner != nullptr) return true;
    const platform::ForwardedLaunch launch{command_line_arguments(), platform::current_directory()};
    platform::InstanceClaim claim = platform::InstanceClaim::claim(
        platform::instance_folder(), spec::app_id(), launch, [](platform::ForwardedLaunch forwarded) {
            receive_forwarded_launch(std::move(forwarded.arguments), std::move(forwarded.working_directory));
        });
    switch (claim.role()) {
    case platform::InstanceRole::owner:
        owner = new platform::InstanceClaim(std::move(claim));
        return true;
    case platform::InstanceRole::handed_over:
        return false;
    case platform::InstanceRole::independent:
        return true;
    }
    return true;
}

}  // namespace yat::core
