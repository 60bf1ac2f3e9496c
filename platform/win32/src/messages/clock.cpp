// The layer's clock: the process's monotonic clock, or a manual one for tests.
#include <atomic>
#include <thread>
#include <unistd.h>

#include "yat/base/clock.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/thread_id.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/messages.hpp"

namespace yat::platform::win32 {

namespace {
// Says whether a ManualClock exists; manual_ns holds its time. Both are process-wide, so Sleep or
// advance on one thread moves the time that all threads read.
std::atomic<bool> manual{false};
std::atomic<std::int64_t> manual_ns{0};

Instant manual_now() noexcept { return Instant(std::chrono::nanoseconds(manual_ns.load(std::memory_order_acquire))); }

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(monotonic_now().time_since_epoch()).count();
}
}  // namespace

ManualClock::ManualClock() {
    // Tests and sets in one step, so of two clocks started at once only one gets past.
    if (manual.exchange(true)) panic("a manual clock is already running");
    // Set before the source is switched, so that time carries on from the present reading and does
    // not jump.
    manual_ns.store(now_ns(), std::memory_order_release);
    set_clock_source(&manual_now);
}

ManualClock::~ManualClock() {
    // The source goes back before the flag clears; the other way round, a new manual clock could
    // start in between and lose its source here.
    set_clock_source(nullptr);
    manual.store(false);
}

void ManualClock::advance(std::uint64_t ms) {
    // Milliseconds to nanoseconds: 1500 becomes 1,500,000,000.
    manual_ns.fetch_add(static_cast<std::int64_t>(ms) * 1'000'000, std::memory_order_acq_rel);
}

bool manual_clock_running() noexcept { return manual.load(std::memory_order_acquire); }

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" ULONGLONG GetTickCount64() { return yat::monotonic_millis(); }

// Keeps the low 32 bits, so it wraps to 0 after about 49.7 days; unsigned subtraction still gives
// correct shorter intervals.
extern "C" DWORD GetTickCount() { return static_cast<DWORD>(yat::monotonic_millis()); }

// Counts nanoseconds: the frequency is 10^9.
extern "C" BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (take_fault(Call::QueryPerformanceCounter)) return FALSE;
    count->QuadPart = now_ns();
    return TRUE;
}

extern "C" BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr) return FALSE;
    frequency->QuadPart = 1'000'000'000;
    return TRUE;
}

extern "C" void Sleep(DWORD ms) {
    if (take_fault(Call::Sleep)) return;
    // Under a manual clock a sleep takes no real time: it moves the clock on by its length and
    // returns.
    if (manual.load(std::memory_order_acquire)) {
        manual_ns.fetch_add(static_cast<std::int64_t>(ms) * 1'000'000, std::memory_order_acq_rel);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

extern "C" DWORD GetCurrentThreadId() { return static_cast<DWORD>(yat::current_thread_number()); }

extern "C" DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
