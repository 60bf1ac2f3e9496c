// A process that starts automation from its environment, as the application does,
// and reports on standard output what start-up did: whether it started the
// recorder and the action log, and how many threads the process has after it ("once"),
// idles until it is ended ("idle"), or prints the first dispatch sequence number
// a fresh process draws ("sequence").

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "yat/base/log.hpp"
#include "yat/script/dispatch/ui_dispatch.hpp"
#include "yat/script/record/recorder.hpp"
#include "yat/script/startup/automation_startup.hpp"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "sequence") == 0) {
        std::printf("sequence %u\n", yat::script::next_dispatch_sequence());
        return 0;
    }
    yat::init_logging();
    yat::script::start_automation_from_env();
    if (yat::script::recording_on()) std::printf("recording\n");
    if (yat::script::action_log_on()) std::printf("log actions\n");
    if (argc > 1 && std::strcmp(argv[1], "idle") == 0) {
        for (;;) ::pause();
    }
    std::size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    std::printf("threads %zu\n", threads);
    return 0;
}
