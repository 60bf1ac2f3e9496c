// Starting the servers tests own: a program with the caller's PATH as its whole
// environment, so nothing else of the test's environment (DISPLAY, proxies,
// YAT_ settings) reaches it.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace yat::testing {

// posix_spawnp of argv[0] with `actions`; answers posix_spawnp's result.
int spawn_with_path_only(pid_t& pid, std::vector<std::string> argv, const posix_spawn_file_actions_t* actions);

}  // namespace yat::testing
