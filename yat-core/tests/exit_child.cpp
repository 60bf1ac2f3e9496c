// Delivers DidExit as a scenario names it, so the once-per-process exit line can
// be checked from a fresh process: "run" delivers it from the run, "hook" only
// registers the exit hook, "both" does both; "record" stores the launch record
// first (name Tavrin, the version from the next argument, "-" for none).
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "yat/base/log.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"

int main(int argc, char** argv) {
    using namespace yat::core;
    yat::init_logging();
    for (int i = 1; i < argc; ++i) {
        const std::string_view step = argv[i];
        if (step == "record") {
            const std::string_view version = i + 1 < argc ? argv[++i] : "-";
            record_launch_info("Tavrin", version == "-" ? std::nullopt : std::optional<std::string>(version));
        } else if (step == "hook") {
            register_exit_hook();
        } else if (step == "run") {
            on_lifecycle(LifecyclePhase::DidExit, [] { std::printf("handler\n"); });
            deliver_lifecycle(LifecyclePhase::DidExit);
            deliver_lifecycle(LifecyclePhase::DidExit);
        }
    }
    return 0;
}
