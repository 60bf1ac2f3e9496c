/*
 * Answers a memory query from a single reading, so the text, the verdict and the JSON data agree.
 * An unmeasured size, or one above the limit, turns the reply into a failure; the data is attached
 * after that choice in all cases.
 */
#include "yat/script/server/memory_usage.hpp"

#include <fmt/core.h>

#include <string>

#include "yat/base/log.hpp"
#include "yat/script/server/memory_watch.hpp"

namespace yat::script {

namespace sp = yat::script_protocol;

namespace {
std::string size_text(std::uint64_t bytes) {
    // Megabytes are decimal here: 1500000 gives "1.50 MB (1500000 bytes)".
    return fmt::format("{:.2f} MB ({} bytes)", static_cast<double>(bytes) / 1'000'000.0, bytes);
}

json::Value optional_count(std::optional<std::uint64_t> count) {
    return count ? json::Value(*count) : json::Value(nullptr);
}
}  // namespace

sp::Response handle_memory_usage(std::optional<std::uint64_t> limit_bytes) {
    const std::optional<std::uint64_t> bytes = measure_working_set();
    std::string message =
        fmt::format("Memory usage: {} [working_set]", bytes ? size_text(*bytes) : std::string("unavailable"));
    if (limit_bytes) message += fmt::format("; limit {}", size_text(*limit_bytes));

    sp::Response reply = sp::Response::success();
    if (!bytes) {
        reply = sp::Response::failure(message + "; cannot measure current app memory", false);
    } else if (limit_bytes && *bytes > *limit_bytes) {
        // A size equal to the limit still succeeds.
        reply = sp::Response::failure(message + "; exceeds limit", false);
    }
    YAT_LOG(info, "yat_script::memory", "{}", message);
    // Must follow the branches above, since a failure replaces the whole reply. The message stored
    // here lacks the endings they added to their own copies.
    reply.data = json::Value(json::Object{
        {"bytes", optional_count(bytes)},
        {"limit_bytes", optional_count(limit_bytes)},
        {"message", json::Value(std::move(message))},
        {"metric", json::Value("working_set")},
    });
    return reply;
}

}  // namespace yat::script
