// Sets or unsets one environment variable for the life of the guard, restoring the
// previous value afterwards. Tests of one process run one at a time, so a guard per
// test is enough; values read once per process still need `run_child`.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace yat::testing {

class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvGuard() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

}  // namespace yat::testing
