// Reading the environment: a variable that is unset or not valid UTF-8 is nothing.
#pragma once

#include <optional>
#include <string>

namespace yat {

std::optional<std::string> env_utf8(const char* name);

// True when the variable is exactly `value` (so "01" or "true" is not "1").
bool env_is(const char* name, const char* value);

}  // namespace yat
