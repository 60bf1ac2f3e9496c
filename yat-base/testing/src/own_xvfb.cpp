/*
 * Starts an Xvfb for a test and ends it with the object. Xvfb picks a free display number itself
 * and writes it to a pipe. The constructor blocks on that pipe, so display_ is set only once the
 * server has reported. A server that ends first closes the pipe without a number, which makes the
 * constructor throw.
 */
#include "yat/testing/own_xvfb.hpp"

#include "spawn.hpp"
#include "yat/testing/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace yat::testing {

namespace {

// The display number Xvfb writes to the pipe once it accepts connections; empty
// when it ended first.
std::string read_display_number(int fd) {
    // Read byte by byte up to the newline, so "99\n" gives "99". The end of the pipe also ends the
    // loop.
    std::string number;
    char c = 0;
    for (;;) {
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        number.push_back(c);
    }
    return number;
}

}  // namespace

OwnXvfb::OwnXvfb(int width, int height, const std::vector<std::string>& options) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("OwnXvfb: no pipe");
    // The write end goes to the child as fd 3, the one place it is not close-on-exec.
    constexpr int child_fd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The duplicate made in the child does not carry the close-on-exec flag, so fd 3 survives the
    // exec.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], child_fd);
    std::vector<std::string> argv{"Xvfb",  "-displayfd", std::to_string(child_fd), "-nolisten", "tcp",
                                  "-screen", "0",
                                  std::to_string(width) + "x" + std::to_string(height) + "x24", "-nocursor"};
    argv.insert(argv.end(), options.begin(), options.end());
    int spawned = spawn_with_path_only(pid_, std::move(argv), &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    // The parent has already closed its write end by here: with it open, the read below would
    // never see the pipe's end after Xvfb had died.
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        throw std::runtime_error("OwnXvfb: cannot start Xvfb");
    }
    std::string number = read_display_number(pipe_fds[0]);
    ::close(pipe_fds[0]);
    if (number.empty()) {
        // A throwing constructor gets no destructor call, so the process has to be reaped here.
        end_spawned(pid_, "Xvfb");
        throw std::runtime_error("OwnXvfb: Xvfb ended before it reported its display");
    }
    // In the form DISPLAY takes: number 99 becomes ":99".
    display_ = ":" + number;
}

OwnXvfb::~OwnXvfb() {
    if (pid_ > 0) end_spawned(pid_, "Xvfb");
}

}  // namespace yat::testing
