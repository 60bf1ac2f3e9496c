/*
 * Spawns a program with PATH as its only environment variable.
 */
#include "spawn.hpp"

#include <cstdlib>

namespace yat::testing {

// `argv` is a copy, as the argument array needs writable strings. Without a PATH in the caller,
// the child gets "/usr/bin:/bin".
int spawn_with_path_only(pid_t& pid, std::vector<std::string> argv, const posix_spawn_file_actions_t* actions) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const char* path = std::getenv("PATH");
    std::string path_entry = std::string("PATH=") + (path ? path : "/usr/bin:/bin");
    char* environment[] = {path_entry.data(), nullptr};
    return ::posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environment);
}

}  // namespace yat::testing
