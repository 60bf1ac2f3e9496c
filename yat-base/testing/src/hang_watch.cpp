/*
 * Ends a test process whose current test runs too long, after printing where it is stuck.
 * GoogleTest's events set and clear a deadline under a mutex, and a second thread sleeps until
 * that deadline passes or changes. Once it passes, that thread has the main thread print its own
 * stack through a signal, lists and kills the child processes, and exits with 1. The listener has
 * to be made on the thread that runs the tests, since its constructor notes the calling thread as
 * the one to inspect.
 */
#include "hang_watch.hpp"

#include <execinfo.h>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "yat/testing/hang_guard.hpp"

// Present in a sanitized build, where it prints a symbolized stack.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace yat::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A wait's bound, and time for what the test does around that wait.
constexpr std::chrono::seconds kPastEveryWait = kHangBound + std::chrono::seconds(60);
// What the report and the ends of the started processes take.
constexpr std::chrono::seconds kBeforeTheRunnersEnd{20};

// Posted by the signal handler and awaited by report, so the lines after the stack do not mix with
// it. A global, because a signal handler gets no context of its own.
sem_t stack_printed;

// Runs on the main thread as a signal handler, so what it prints is that thread's stack and not
// the watch's.
void print_stack(int) {
    if (__sanitizer_print_stack_trace != nullptr) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    }
    sem_post(&stack_printed);
}

// Empty when the file cannot be read, as when a process ends while /proc is being walked.
std::string first_line(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

struct Process {
    pid_t pid = 0;
    std::string name;
    char state = '?';
    pid_t parent = 0;
};

// From "pid (name) state parent ...", whose name may hold spaces and parentheses.
std::optional<Process> process_at(const std::filesystem::path& proc) {
    const std::string stat = first_line(proc / "stat");
    // The name reaches from the first "(" to the last ")": "12 (a) b) S 7" gives the name "a) b",
    // state S and parent 7.
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    Process process;
    process.name = stat.substr(open + 1, close - open - 1);
    if (std::sscanf(stat.c_str(), "%d", &process.pid) != 1 ||
        std::sscanf(stat.c_str() + close + 1, " %c %d", &process.state, &process.parent) != 2)
        return std::nullopt;
    return process;
}

// The processes this one started that are still there.
std::vector<Process> started_processes() {
    std::vector<Process> out;
    std::error_code error;
    // With the error code, a /proc that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        // Only the folders with all-digit names are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // Direct children only; a child's own children have another parent and are not listed.
        if (std::optional<Process> process = process_at(entry.path()); process && process->parent == ::getpid())
            out.push_back(*process);
    }
    return out;
}

// The kernel function a process or thread sleeps in, where the kernel tells it.
std::string waits_in(const std::filesystem::path& proc) {
    const std::string channel = first_line(proc / "wchan");
    return channel.empty() || channel == "0" ? std::string("-") : channel;
}

class HangWatch final : public ::testing::EmptyTestEventListener {
public:
    HangWatch() : main_(::pthread_self()), main_task_(::gettid()) {
        // With YAT_TEST_TIMEOUT at 120, runners_end_ lies 100 s after this construction. Unset,
        // zero or not a number leaves it empty, and only the bound for each test counts.
        if (const char* timeout = std::getenv("YAT_TEST_TIMEOUT"); timeout && std::atoi(timeout) > 0)
            runners_end_ = Clock::now() + std::chrono::seconds(std::atoi(timeout)) - kBeforeTheRunnersEnd;
        // Started once everything the thread reads has been set up.
        thread_ = std::jthread([this](std::stop_token stop) { watch(stop); });
    }

    void OnTestStart(const ::testing::TestInfo& test) override {
        std::lock_guard lock(mutex_);
        test_ = fmt::format("{}.{}", test.test_suite_name(), test.name());
        started_ = Clock::now();
        deadline_ = started_ + kPastEveryWait;
        // The earlier end wins, so a test that starts late in the process's time is still reported
        // before the runner ends it.
        if (runners_end_ && *runners_end_ < *deadline_) deadline_ = runners_end_;
        changed_.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        deadline_.reset();
        changed_.notify_all();
    }

private:
    // Sleeps without a bound between tests and until the deadline during one. The mutex is held
    // except while waiting, so report reads test_ and started_ unchanged, and a test ending at
    // that moment blocks in OnTestEnd.
    void watch(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            if (!deadline_) {
                changed_.wait(lock, stop, [&] { return deadline_.has_value(); });
                continue;
            }
            const Clock::time_point deadline = *deadline_;
            // True when the deadline was cleared or replaced, that is when the test ended or
            // another began. False means that the time ran out or a stop was requested, which the
            // next line tells apart.
            if (changed_.wait_until(lock, stop, deadline, [&] { return deadline_ != deadline; })) continue;
            if (stop.stop_requested()) return;
            report();
        }
    }

    [[noreturn]] void report() {
        const auto ran = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count();
        std::fflush(stdout);
        fmt::print(stderr, "\n[  HANG  ] {} has run for {} s, {}. Its main thread stands at:\n", test_, ran,
                   ran >= kPastEveryWait.count() ? "past the bound of every wait" : "and the runner's time-out is near");
        std::fflush(stderr);
        struct sigaction action {};
        action.sa_handler = print_stack;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        // The semaphore and the handler must be in place before the signal is sent: by default
        // SIGUSR2 ends the process.
        sem_init(&stack_printed, 0, 0);
        sigaction(SIGUSR2, &action, nullptr);
        pthread_kill(main_, SIGUSR2);
        timespec until{};
        // sem_timedwait measures against CLOCK_REALTIME, so the steady clock used elsewhere would
        // not do here.
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += 30;  // symbolizing takes a sanitized build some seconds
        // Goes on after 30 s even without a stack, as when the main thread cannot take the signal.
        while (sem_timedwait(&stack_printed, &until) != 0 && errno == EINTR) {}
        fmt::print(stderr, "  the main thread sleeps in the kernel at {}\n",
                   waits_in(fmt::format("/proc/self/task/{}", main_task_)));
        // Ended here: a process left behind would hold its display or port for the runs after.
        for (const Process& process : started_processes()) {
            fmt::print(stderr, "  started process {} ({}): state {}, in the kernel at {}; ended\n", process.pid,
                       process.name, process.state, waits_in(fmt::format("/proc/{}", process.pid)));
            ::kill(process.pid, SIGKILL);
        }
        fmt::print(stderr, "[  FAILED  ] {} (hung)\n", test_);
        std::fflush(stderr);
        // Skips destructors and exit handlers, which could wait for the stuck main thread.
        std::_Exit(1);
    }

    const pthread_t main_;
    const pid_t main_task_;
    std::optional<Clock::time_point> runners_end_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::string test_;
    Clock::time_point started_;
    std::optional<Clock::time_point> deadline_;
    std::jthread thread_;  // last: it ends before the members it reads
};

}  // namespace

// GoogleTest's listener list owns the watch and deletes it; the jthread's destructor then requests
// the stop and joins.
void watch_for_hangs() { ::testing::UnitTest::GetInstance()->listeners().Append(new HangWatch); }

}  // namespace yat::testing
