/*
 * Runs child programs for tests, either to their end or alongside the test. run_child forks,
 * collects both outputs until they close and answers them with the exit code. StartedChild keeps
 * the child running with its standard error in a file, which try_wait reads back once the child
 * has ended; a positive pid_ means a child not yet reaped, and signal, try_wait and the destructor
 * go by it. end_spawned stops a process that was spawned elsewhere, asking with SIGTERM first.
 */
#include "yat/testing/child_process.hpp"
#include "yat/testing/hang_guard.hpp"

#include <fmt/core.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/prctl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace yat::testing {

namespace {

// The pointers lead into `items`, which must outlive the result unchanged. The closing null is
// what execve takes as the end of the list.
std::vector<char*> c_strings(const std::vector<std::string>& items) {
    std::vector<char*> out;
    for (auto& item : items) out.push_back(const_cast<char*>(item.c_str()));
    out.push_back(nullptr);
    return out;
}

// Reads both ends until both are closed (a pty reports EIO once the child is gone);
// false when the hang bound passed first. The bound is far above what a child slow
// to start on a loaded machine needs: it only ends a child that hangs.
bool drain(int err_fd, int out_fd, std::string& err, std::string& out) {
    // One deadline for the whole drain: output that keeps coming does not extend it.
    const auto deadline = std::chrono::steady_clock::now() + kHangBound;
    pollfd fds[2] = {{err_fd, POLLIN, 0}, {out_fd, POLLIN, 0}};
    std::string* sinks[2] = {&err, &out};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        // A signal only interrupts the wait; the next round works out the time left anew.
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up is read as well, since output may still be buffered after the writer has
            // gone.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // End of file or an error such as the pty's EIO. poll skips a negative descriptor,
                // so the other end is still served while this one no longer wakes the loop.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

}  // namespace

// Standard error goes to a pty when `on_terminal` is set, so the child sees a terminal there, and
// to a pipe otherwise. Standard output is a pipe in both cases and input is /dev/null. Throws when
// the child outlasts the hang bound, after killing and reaping it.
ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, bool on_terminal) {
    int err_read = -1, err_write = -1, out_pipe[2];
    if (on_terminal) {
        if (::openpty(&err_read, &err_write, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    } else {
        int p[2];
        if (::pipe(p) != 0) throw std::runtime_error("pipe failed");
        err_read = p[0];
        err_write = p[1];
    }
    if (::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");

    // The argument and environment arrays are built before the fork, so the child has nothing to
    // allocate between fork and exec.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto c_argv = c_strings(argv);
    auto c_env = c_strings(environment);

    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(err_write, 2);
        ::dup2(out_pipe[1], 1);
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        ::execve(program.c_str(), c_argv.data(), c_env.data());
        ::_exit(127);
    }
    ::close(err_write);
    ::close(out_pipe[1]);
    ChildResult result;
    // The parent's copies of the write ends must be closed by now: while one is open, drain would
    // not see the end of the output.
    const bool ended = drain(err_read, out_pipe[0], result.stderr_text, result.stdout_text);
    ::close(err_read);
    ::close(out_pipe[0]);
    // The kill comes before waitpid, which would otherwise block on the hanging child.
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!ended) {
        std::string command = program;
        for (const std::string& argument : arguments) command += " " + argument;
        throw std::runtime_error(fmt::format("gave up waiting for the child \"{}\" to end after {} s; killed it. "
                                             "Its standard error so far:\n{}",
                                             command, kHangBound.count(), result.stderr_text));
    }
    // A child that exits with 3 gives 3, one whose execve failed gives 127, and one ended by a
    // signal gives -1.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The child's standard error goes to `stderr_path`, its input and standard output to /dev/null.
// Returns once the child has reached its exec or has exited before it.
StartedChild::StartedChild(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, std::string stderr_path)
    : stderr_path_(std::move(stderr_path)) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto c_argv = c_strings(argv);
    auto c_env = c_strings(environment);
    // Closed by the child's exec: the constructor returns only once the child has
    // asked for its death signal, so the thread may end at once after it.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Taken before the fork, for the child to compare with getppid: a different answer there means
    // the parent has already ended.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(started[0]);
        ::close(started[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::close(started[0]);
        // A test killed at its time-out leaves no child behind. The signal comes when
        // the forking thread ends; a parent already gone before the call sends none.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
        // Truncated, so try_wait reads back only what this child wrote.
        const int err = ::open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int devnull = ::open("/dev/null", O_RDWR);
        if (err >= 0) ::dup2(err, 2);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
        }
        ::execve(program.c_str(), c_argv.data(), c_env.data());
        ::_exit(127);
    }
    ::close(started[1]);
    char ignored = 0;
    // No byte is ever written: the read returns 0 when the last write end closes, at the exec or
    // at _exit. A failed exec therefore does not throw here and shows later as exit code 127.
    while (::read(started[0], &ignored, 1) < 0 && errno == EINTR) {}
    ::close(started[0]);
}

// Kills and reaps a child that was not waited for; after a successful try_wait pid_ is -1 and
// there is nothing to do.
StartedChild::~StartedChild() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
}

// The check on pid_ must come first: kill with -1 would signal every process the test may signal.
void StartedChild::signal(int number) const {
    if (pid_ <= 0 || ::kill(pid_, number) != 0) throw std::runtime_error("the child cannot be signalled");
}

// Answers nullopt while the child runs. The call that finds it ended reaps it, so a result is
// given once and a later call throws.
std::optional<ChildResult> StartedChild::try_wait() {
    if (pid_ <= 0) throw std::runtime_error("the child was waited for already");
    int status = 0;
    pid_t done = -1;
    while ((done = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {}
    if (done < 0) throw std::runtime_error("waitpid failed");
    if (done == 0) return std::nullopt;
    // After the reaping the system may give this number to another process, so signal and the
    // destructor must not use it again.
    pid_ = -1;
    ChildResult result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after the end, when the child writes no more. stdout_text stays empty, as that
    // output went to /dev/null.
    if (FILE* file = std::fopen(stderr_path_.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) result.stderr_text.append(buffer, n);
        std::fclose(file);
    }
    return result;
}

// Asks try_wait about every 20 ms. The deadline is looked at after that, so a child that has just
// ended still gives its result.
ChildResult StartedChild::wait() {
    const auto deadline = std::chrono::steady_clock::now() + kHangBound;
    while (true) {
        if (std::optional<ChildResult> result = try_wait()) return std::move(*result);
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
            pid_ = -1;
            throw std::runtime_error(fmt::format("gave up waiting for a started child after {} s; killed it",
                                                 kHangBound.count()));
        }
        ::usleep(20'000);
    }
}

// Returns once the process is reaped or waitpid reports that there is no such child to wait for. A
// process that ignores SIGTERM for 10 s is killed, with a line on standard error.
void end_spawned(pid_t pid, std::string_view name) {
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return;
        if (std::chrono::steady_clock::now() > deadline) break;
        ::usleep(5'000);
    }
    fmt::print(stderr, "{} did not end within 10 s of SIGTERM; killed\n", name);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

std::string test_binary_dir() {
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the length it answers:
    // "/build/bin/some_test" gives "/build/bin". When the link cannot be read, the current folder
    // stands in.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.find_last_of('/'));
}

}  // namespace yat::testing
