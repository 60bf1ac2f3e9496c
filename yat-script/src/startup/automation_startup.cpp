#include "yat/script/startup/automation_startup.hpp"

#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "dispatch/owed_replies.hpp"
#include "dispatch/seams.hpp"
#include "yat/base/env.hpp"
#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/script/dispatch/ui_dispatch.hpp"
#include "yat/script/server/automation_server.hpp"

namespace yat::script {

std::optional<std::uint16_t> parse_automation_port(std::string_view text) noexcept {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

void start_automation_from_env() {
    start_recording_from_env();
    log_actions_from_env();

    const std::optional<std::string> port_text = env_utf8("YATSCRIPT_PORT");
    std::optional<std::string> token = env_utf8("YATSCRIPT_TOKEN");
    if (!port_text || !token) return;
    const std::optional<std::uint16_t> port = parse_automation_port(*port_text);
    if (!port) return;
    if (token->empty()) {
        YAT_LOG(error, "yat_script",
                "yat-script: YATSCRIPT_TOKEN is empty — the automation server is not started");
        return;
    }
    ServerConfig config{.port = *port, .token = std::move(*token), .timings = {}, .on_bound = {}, .stop = {}};
    // A write is bounded by the send time-out, so the end waits no longer than that.
    await_owed_replies_at_exit(config.timings.send_timeout);
    try {
        std::thread([config = std::move(config)]() mutable {
            if (auto failure = contain([&] { serve_automation(std::move(config)); }))
                YAT_LOG(error, "yat_script", "yat-script: the automation server failed: {}", *failure);
        }).detach();
    } catch (const std::system_error&) {
        abort_process("failed to spawn thread");
    }
}

}  // namespace yat::script
