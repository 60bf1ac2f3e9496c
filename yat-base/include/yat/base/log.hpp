// The logging facade every library reports through.
//
// A record has a level, a target (the module path of the code that logs, such as
// "yat_core::tree") and a message. `YAT_LOG` tests the level before it formats, so
// a record above the maximum level costs one relaxed atomic load. The level is off
// until `init_logging` chooses it from `YAT_LOG` (default info). Lines go to
// standard error, one write each, with the level name coloured on a terminal.
//
//     YAT_LOG(warn, "yat_core::tree", "attach to missing parent {}", id);
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/core.h>

namespace yat {

enum class LogLevel : std::uint8_t { off = 0, error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

namespace detail {
extern std::atomic<std::uint8_t> max_log_level;
}

inline bool log_enabled(LogLevel level) noexcept {
    return level != LogLevel::off &&
           static_cast<std::uint8_t>(level) <= detail::max_log_level.load(std::memory_order_relaxed);
}

LogLevel max_log_level() noexcept;
void set_max_log_level(LogLevel level) noexcept;

// Chooses the level from `YAT_LOG` (case-insensitive level name); an unset or
// unknown value keeps a level chosen by an earlier call, else info.
void init_logging();

// Writes one record that passed the level test.
void log_record(LogLevel level, std::string_view target, std::string_view message) noexcept;

// "ERROR", "WARN", ... (nothing for off).
std::string_view log_level_name(LogLevel level) noexcept;

// The line without colour and without the line feed: "WARN  yat_core::tree: x".
std::string format_log_line(LogLevel level, std::string_view target, std::string_view message);

// Where lines go instead of standard error (tests). The sink gets the uncoloured
// line without its line feed. nullptr restores standard error.
using LogSink = void (*)(LogLevel level, std::string_view line);
void set_log_sink(LogSink sink) noexcept;

}  // namespace yat

// `level` is a level name (warn) or any LogLevel expression; the names are looked
// up inside a lambda so they cannot shadow variables used in the format arguments.
#define YAT_LOG(level, target, ...)                                                     \
    do {                                                                                \
        const ::yat::LogLevel yat_log_level_ = [&]() noexcept {                         \
            using enum ::yat::LogLevel;                                                 \
            return (level);                                                             \
        }();                                                                            \
        if (::yat::log_enabled(yat_log_level_))                                         \
            ::yat::log_record(yat_log_level_, (target), ::fmt::format(__VA_ARGS__));    \
    } while (0)
