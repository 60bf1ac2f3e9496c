// The trace sink of the entry points (testing.hpp).
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <mutex>

#include "host/guard.hpp"
#include "yat/xaml/testing.hpp"

namespace yat::xaml {

namespace {
struct Sink {
    std::mutex mutex;
    std::function<void(const std::string&)> write;
    std::map<const void*, std::uint64_t> numbers;
};
// Leaked: posts from detached threads may trace during exit.
Sink& sink() {
    static Sink* const instance = new Sink();
    return *instance;
}
std::atomic<bool> installed{false};
}  // namespace

namespace trace {

bool active() noexcept { return installed.load(std::memory_order_acquire); }

void append(std::string& line, const void* pointer) {
    std::uint64_t n = 0;
    if (pointer != nullptr) {
        std::lock_guard lock(sink().mutex);
        auto [at, fresh] = sink().numbers.try_emplace(pointer, sink().numbers.size() + 1);
        n = at->second;
    }
    line += '#';
    line += std::to_string(n);
}

void append(std::string& line, const char* text) {
    if (text == nullptr) {
        line += "null";
        return;
    }
    line += '"';
    line += text;
    line += '"';
}

void append(std::string& line, double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    line += buffer;
}

void append(std::string& line, std::int64_t value) { line += std::to_string(value); }
void append(std::string& line, std::uint64_t value) { line += std::to_string(value); }

// A date as its three fields, so a trace shows what was passed even when it is no valid day.
void append(std::string& line, const YatCivilDate& date) {
    line += '{';
    line += std::to_string(date.year) + ", " + std::to_string(date.month) + ", " + std::to_string(date.day_of_month);
    line += '}';
}

void write(const std::string& line) {
    std::lock_guard lock(sink().mutex);
    if (sink().write) sink().write(line);
}

}  // namespace trace

namespace testing {

void set_trace_sink(std::function<void(const std::string&)> write) {
    std::lock_guard lock(sink().mutex);
    sink().write = std::move(write);
    sink().numbers.clear();
    installed.store(static_cast<bool>(sink().write), std::memory_order_release);
}

void clear_trace_sink() { set_trace_sink(nullptr); }

}  // namespace testing

}  // namespace yat::xaml
