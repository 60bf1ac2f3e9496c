// A wake-up at an instant of yat's clock for the input thread, which waits on
// the display alone: a thread of the alarm's own sleeps until the instant
// passes, then calls `ring`, which hands the work over to the input thread (by
// an event the input thread reads). Only the instant set last counts; once it
// rang the alarm rests until it is set again.
//
// The thread lives as long as the object and sleeps while the alarm is unset.
// While set, it looks at yat's clock at least once a second: the clock may be a
// test's, which moves without waking anyone.
//
// The one trap: `ring` runs on the alarm's thread, outside its lock, and may
// come just after a `set` moved the instant later; the side it wakes judges by
// the clock what is due, never by the ring alone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "yat/base/clock.hpp"

namespace yat::platform::win32::x11 {

class Alarm {
public:
    explicit Alarm(std::function<void()> ring);
    ~Alarm();
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;

    // Rings once `at` has passed; none: never.
    void set(std::optional<Instant> at);

private:
    static constexpr std::chrono::seconds look_again{1};
    void run();

    std::function<void()> ring_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Instant> at_;
    bool ending_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace yat::platform::win32::x11
