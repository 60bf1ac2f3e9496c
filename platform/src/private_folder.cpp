/*
 * Creates the folder if needed, then judges a new and an existing one by the same check.
 */
#include "yat/platform/private_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace yat::platform {

bool private_folder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    // `lstat` does not follow a symbolic link, so a link fails `S_ISDIR`.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

}  // namespace yat::platform
