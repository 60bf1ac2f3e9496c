/*
 * Collects the log lines written while a LogCapture lives. The constructor empties the store, then
 * installs the sink and the level; the destructor removes the sink and restores the level. The
 * store belongs to the process and not to the object, so a second capture empties what the first
 * one collected.
 */
#include "yat/testing/log_capture.hpp"

#include <algorithm>
#include <mutex>

namespace yat::testing {

namespace {
// Guards `captured`, since threads may log while a test reads.
std::mutex captured_mutex;
std::vector<std::string> captured;

void capture_line(LogLevel, std::string_view line) {
    std::lock_guard lock(captured_mutex);
    captured.emplace_back(line);
}
}  // namespace

LogCapture::LogCapture(LogLevel level) : previous_level_(max_log_level()) {
    clear();
    set_log_sink(&capture_line);
    set_max_log_level(level);
}

LogCapture::~LogCapture() {
    set_log_sink(nullptr);
    set_max_log_level(previous_level_);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(captured_mutex);
    return captured;
}

// Counts lines, not occurrences: a line holding `needle` twice counts once.
std::size_t LogCapture::count(std::string_view needle) const {
    std::lock_guard lock(captured_mutex);
    return static_cast<std::size_t>(std::count_if(captured.begin(), captured.end(), [&](const std::string& line) {
        return line.find(needle) != std::string::npos;
    }));
}

void LogCapture::clear() {
    std::lock_guard lock(captured_mutex);
    captured.clear();
}

}  // namespace yat::testing
