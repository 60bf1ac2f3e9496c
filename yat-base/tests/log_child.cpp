// Logs what its arguments say, in a fresh process: "init" runs init_logging,
// "set:NAME=VALUE" / "unset:NAME" change the environment, and "LEVEL|TARGET|MESSAGE"
// logs one record (LEVEL is error, warn, info, debug or trace).
#include <cstdlib>
#include <string>

#include "yat/base/log.hpp"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "init") {
            yat::init_logging();
        } else if (arg.rfind("set:", 0) == 0) {
            auto eq = arg.find('=');
            ::setenv(arg.substr(4, eq - 4).c_str(), arg.substr(eq + 1).c_str(), 1);
        } else if (arg.rfind("unset:", 0) == 0) {
            ::unsetenv(arg.substr(6).c_str());
        } else {
            auto first = arg.find('|');
            auto second = arg.find('|', first + 1);
            auto name = arg.substr(0, first);
            auto target = arg.substr(first + 1, second - first - 1);
            auto message = arg.substr(second + 1);
            yat::LogLevel level = name == "error" ? yat::LogLevel::error
                                : name == "warn"  ? yat::LogLevel::warn
                                : name == "info"  ? yat::LogLevel::info
                                : name == "debug" ? yat::LogLevel::debug
                                                  : yat::LogLevel::trace;
            YAT_LOG(level, target, "{}", message);
        }
    }
    return 0;
}
