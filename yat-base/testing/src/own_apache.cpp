/*
 * Runs an Apache for one test in a folder of its own. The constructor has a script start the
 * server and reads the NAME=value lines left in the folder's env file; halt, restart and the
 * destructor then work on that server. halt and restart return only when the change has taken
 * effect, so a test can take the server away and bring it back in a fixed order.
 */
#include "yat/testing/own_apache.hpp"
#include "yat/testing/hang_guard.hpp"
#include "spawn.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>


namespace yat::testing {

namespace {

// Runs `argv` to its end with its output appended to `log`. No pipe: the server
// it starts lives on and would hold one open, so nobody would see its end.
int run_logged(std::vector<std::string> argv, const std::string& log) {
    // Standard output is opened before it is duplicated to standard error; the actions run in the
    // order they are added.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = spawn_with_path_only(pid, std::move(argv), &actions);
    posix_spawn_file_actions_destroy(&actions);
    // -1 stands for a program that could not be started as well as for one ended by a signal, so a
    // caller need only compare with 0.
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_script(const std::string& script, const std::string& action, const std::string& folder,
               const std::string& log) {
    return run_logged({"/bin/bash", script, action, folder}, log);
}

std::string log_text(const std::string& log) {
    std::ifstream in(log);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One connection attempt, closed again at once; restart repeats it until it succeeds.
bool accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A missing file leaves -1 and text that is no number gives 0, so halt refuses both with one check
// for a positive pid.
pid_t read_pid(const std::string& file) {
    std::ifstream in(file);
    pid_t pid = -1;
    in >> pid;
    return pid;
}

}  // namespace

OwnApache::OwnApache(std::string script) : script_(std::move(script)) {
    const std::string log = folder_.str() + "/script.log";
    // When this throws, the destructor does not run and the script's "stop" is not called; the
    // message carries the script's whole output.
    if (run_script(script_, "start", folder_.str(), log) != 0)
        throw std::runtime_error("apache.sh did not start: " + log_text(log));
    std::map<std::string, std::string, std::less<>> values;
    std::ifstream in(folder_.str() + "/env");
    for (std::string line; std::getline(in, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            values.emplace(line.substr(0, equals), line.substr(equals + 1));
    env_.emplace(std::move(values));
}

// The script's result is dropped, since a destructor has no way to report it.
OwnApache::~OwnApache() { (void)run_script(script_, "stop", folder_.str(), folder_.str() + "/script.log"); }

// Leaves folder_ and env_ as they are, so restart finds the same configuration and port.
void OwnApache::halt() {
    const pid_t pid = read_pid(env_->at("SERVER_FILES") + "/apache.pid");
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0) throw std::runtime_error("no Apache to halt");
    // Signal 0 is not delivered: kill only tells whether the process is still there. waitpid would
    // not do, as the script started Apache and it is no direct child of the test.
    wait_until("Apache (pid " + std::to_string(pid) + ") to stop", [&] { return ::kill(pid, 0) != 0; });
}

void OwnApache::restart() {
    const std::string log = folder_.str() + "/script.log";
    if (run_logged({"/usr/sbin/apache2", "-f", env_->at("SERVER_FILES") + "/apache2.conf", "-k", "start"}, log) != 0)
        throw std::runtime_error("Apache did not restart: " + log_text(log));
    const auto port = static_cast<std::uint16_t>(std::stoi(env_->at("PORT")));
    // The start command may return before the port answers, so the first request after restart
    // would otherwise risk a refusal.
    wait_until("Apache to accept again on port " + std::to_string(port), [&] { return accepts(port); });
}

}  // namespace yat::testing
