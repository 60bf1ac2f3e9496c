// Runs a program as a child with an exact environment and collects its standard
// error, read from a pipe or from a pseudo-terminal. For behaviour that is decided
// once per process (the logger, process-wide switches), which no test may rely on
// being the first to touch in its own process.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yat::testing {

struct ChildResult {
    int exit_code = -1;  // -1 when the child did not exit normally
    std::string stderr_text;
    std::string stdout_text;
};

// `program` is a path; `environment` holds "NAME=value" entries and is all the
// child gets. With `on_terminal` standard error is a pty's slave end. A child
// still running at the hang bound (hang_guard.hpp) is killed, and the call
// throws with its command line and what it wrote to standard error.
ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, bool on_terminal = false);

// A child left running while the test acts on it: it gets signals by its pid and
// is waited for once. Its standard error goes to `stderr_path` (a file in the
// test's own temporary folder), read back by `wait`; standard output is dropped.
// A child not waited for is killed and reaped when the object goes, and it is
// killed too when the thread that started it ends (so also when the test process
// dies): start it from the thread that keeps it.
class StartedChild {
public:
    StartedChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, std::string stderr_path);
    StartedChild(const StartedChild&) = delete;
    StartedChild& operator=(const StartedChild&) = delete;
    ~StartedChild();

    int pid() const noexcept { return pid_; }
    void signal(int number) const;
    // Waits until the child ends (killed at the hang bound, which throws).
    ChildResult wait();
    // The result when the child has ended, else none at once.
    std::optional<ChildResult> try_wait();

private:
    int pid_ = -1;
    std::string stderr_path_;
};

// Ends a server this process spawned (an X server, a window manager): SIGTERM,
// then SIGKILL when it has not ended a few seconds later, said on standard
// error with `name`; reaped either way, so a server stuck at its end cannot
// stall the test past its own report.
void end_spawned(pid_t pid, std::string_view name);

// The directory of the running test executable, where helper programs are built.
std::string test_binary_dir();

}  // namespace yat::testing
