// Captures log lines for the life of the object: swaps the log sink, sets the
// level, and restores both on destruction. Lines are kept without colour and
// without their line feed. One capture at a time per process.
#pragma once

#include <string>
#include <vector>

#include "yat/base/log.hpp"

namespace yat::testing {

class LogCapture {
public:
    explicit LogCapture(LogLevel level = LogLevel::trace);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Lines that contain `needle`.
    std::size_t count(std::string_view needle) const;
    void clear();

private:
    LogLevel previous_level_;
};

}  // namespace yat::testing
