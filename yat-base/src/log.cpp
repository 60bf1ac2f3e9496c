/*
 * Filters log records by one process-wide level and passes each accepted line to an installed sink
 * or, without one, to standard error. The level and the sink are atomics, so they can change while
 * other threads log; a mutex guards only the write to standard error. init_logging takes the level
 * from YAT_LOG and otherwise falls back to info.
 */
#include "yat/base/log.hpp"

#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

#include "yat/base/env.hpp"

namespace yat {

namespace detail {
std::atomic<std::uint8_t> max_log_level{0};
}

namespace {

// Set once init_logging has picked a level, so a later call without a usable YAT_LOG leaves the
// level alone. set_max_log_level does not set it, so the first such init_logging still puts info
// over a level set by hand.
std::atomic<bool> level_chosen{false};
std::atomic<LogSink> log_sink{nullptr};

// Leaked: threads that log during exit must never find it destroyed.
std::mutex& write_mutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Colour only for a terminal, and not when the user or the terminal says no.
bool stderr_wants_colour() {
    // Worked out on the first call and kept, so later changes to the environment or to descriptor
    // 2 have no effect.
    static const bool wants = [] {
        if (!::isatty(2) || std::getenv("NO_COLOR")) return false;
        const char* term = std::getenv("TERM");
        return !(term && std::string_view(term) == "dumb");
    }();
    return wants;
}

std::string_view level_colour(LogLevel level) {
    switch (level) {
    case LogLevel::error: return "\x1b[31m";
    case LogLevel::warn: return "\x1b[33m";
    case LogLevel::info: return "\x1b[32m";
    case LogLevel::debug: return "\x1b[34m";
    case LogLevel::trace: return "\x1b[36m";
    case LogLevel::off: break;
    }
    return "";
}

std::optional<LogLevel> parse_level(std::string_view text) {
    static constexpr std::pair<std::string_view, LogLevel> names[] = {
        {"off", LogLevel::off},     {"error", LogLevel::error}, {"warn", LogLevel::warn},
        {"info", LogLevel::info},   {"debug", LogLevel::debug}, {"trace", LogLevel::trace}};
    for (auto [name, level] : names) {
        // Equal lengths are what keep text[i] within bounds below.
        if (name.size() != text.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == name[i];
        }
        if (same) return level;
    }
    return std::nullopt;
}

}  // namespace

LogLevel max_log_level() noexcept {
    return static_cast<LogLevel>(detail::max_log_level.load(std::memory_order_relaxed));
}

void set_max_log_level(LogLevel level) noexcept {
    detail::max_log_level.store(static_cast<std::uint8_t>(level), std::memory_order_relaxed);
}

void init_logging() {
    if (auto text = env_utf8("YAT_LOG")) {
        if (auto level = parse_level(*text)) {
            set_max_log_level(*level);
            level_chosen.store(true);
            return;
        }
    }
    // Reached when YAT_LOG is unset or names no level. The exchange lets a single caller apply the
    // default.
    if (!level_chosen.exchange(true)) set_max_log_level(LogLevel::info);
}

std::string_view log_level_name(LogLevel level) noexcept {
    switch (level) {
    case LogLevel::error: return "ERROR";
    case LogLevel::warn: return "WARN";
    case LogLevel::info: return "INFO";
    case LogLevel::debug: return "DEBUG";
    case LogLevel::trace: return "TRACE";
    case LogLevel::off: break;
    }
    return "";
}

std::string format_log_line(LogLevel level, std::string_view target, std::string_view message) {
    std::string line(log_level_name(level));
    // Pads the level to five columns, so WARN with target net and message down gives "WARN  net:
    // down". log_record relies on this width when it colours the level.
    line.resize(5, ' ');
    line.push_back(' ');
    line.append(target);
    line.append(": ");
    line.append(message);
    return line;
}

// Release pairs with the acquire in log_record: what the installing thread wrote before this call
// is visible to the sink when it runs.
void set_log_sink(LogSink sink) noexcept { log_sink.store(sink, std::memory_order_release); }

void log_record(LogLevel level, std::string_view target, std::string_view message) noexcept {
    if (!log_enabled(level)) return;
    try {
        std::string line = format_log_line(level, target, message);
        // The sink gets the line without colour or newline and runs outside the mutex, so several
        // threads may be in it at once.
        if (auto sink = log_sink.load(std::memory_order_acquire)) {
            sink(level, line);
            return;
        }
        // The level column is the first five bytes; only it is coloured.
        if (stderr_wants_colour()) {
            std::string coloured(level_colour(level));
            coloured.append(line, 0, 5);
            coloured.append("\x1b[0m");
            // Here 5 is a start position, not a length: this appends the rest of the line.
            coloured.append(line, 5);
            line = std::move(coloured);
        }
        line.push_back('\n');
        std::lock_guard lock(write_mutex());
        (void)!::write(2, line.data(), line.size());
    } catch (...) {
        // Logging never fails the code that logs.
    }
}

}  // namespace yat
