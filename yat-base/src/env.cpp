/*
 * Reads environment variables; an unset one and one that is not UTF-8 both give none.
 */
#include "yat/base/env.hpp"

#include <cstdlib>
#include <cstring>

#include "yat/base/utf8.hpp"

namespace yat {

std::optional<std::string> env_utf8(const char* name) {
    const char* raw = std::getenv(name);
    if (!raw) return std::nullopt;
    std::string_view value(raw);
    if (!is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

// Compares the bytes without a UTF-8 check; an unset variable matches nothing.
bool env_is(const char* name, const char* value) {
    const char* raw = std::getenv(name);
    return raw && std::strcmp(raw, value) == 0;
}

}  // namespace yat
