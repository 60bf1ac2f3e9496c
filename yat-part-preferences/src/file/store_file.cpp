#include "file/store_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "yat/base/private_files.hpp"
#include "yat/base/unique_fd.hpp"

namespace yat::preferences {

namespace {

using Fd = ::yat::UniqueFd;

// Makes the missing folders one by one, private to the user. Failures are left to
// the write that follows, which then fails itself.
void make_folders(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return;
    make_folders(folder.parent_path() == folder ? std::filesystem::path() : folder.parent_path());
    ::mkdir(folder.c_str(), 0700);
}

// Where a write of the store goes: the file itself, or for a link the file the link
// names, when that is a plain file of this user. A store kept in a folder of
// linked configuration files is written where it lives, never replaced by a copy.
std::optional<std::filesystem::path> write_target(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return file;
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(file, error);
    if (error) return std::nullopt;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return std::nullopt;
    return target;
}

}  // namespace

std::expected<std::optional<std::string>, Unreadable> read_store_file(const std::filesystem::path& file) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(file.c_str(), &link) == 0) return std::unexpected(Unreadable{error});
        if (error == ENOENT || error == ENOTDIR) return std::nullopt;
        return std::unexpected(Unreadable{error});
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(Unreadable{errno});
    if (!S_ISREG(info.st_mode)) return std::unexpected(Unreadable{});
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(Unreadable{errno});
        }
        if (got == 0) return std::unexpected(Unreadable{});  // shorter than it said
        filled += static_cast<std::size_t>(got);
    }
    return std::optional(std::move(text));
}

bool replace_store_file(const std::filesystem::path& file, std::string_view text) {
    make_folders(file.parent_path());
    const std::optional<std::filesystem::path> target = write_target(file);
    if (!target) return false;
    return replace_file(*target, text).has_value() && sync_folder(target->parent_path());
}

UniqueFd lock_store_file(const std::filesystem::path& file) {
    make_folders(file.parent_path());
    std::filesystem::path name = file;
    name += ".lock";
    Fd fd(::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) return {};
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return {};
    }
    return fd;  // closing it releases the lock
}

}  // namespace yat::preferences
