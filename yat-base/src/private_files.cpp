#include "yat/base/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "yat/base/unique_fd.hpp"

namespace yat {

namespace {

std::unexpected<std::error_code> errno_error(int number) {
    return std::unexpected(std::error_code(number, std::generic_category()));
}

// A missing target is fine; an existing one must be a plain file.
int check_target(const std::filesystem::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(info.st_mode)) return ELOOP;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    return 0;
}

std::atomic<ReplaceFaultHook> replace_fault_hook{nullptr};

int injected_fault(ReplaceStep step) noexcept {
    const ReplaceFaultHook hook = replace_fault_hook.load();
    return hook == nullptr ? 0 : hook(step);
}

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace

bool make_private_folder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

std::expected<void, std::error_code> replace_file(const std::filesystem::path& target, std::string_view bytes) {
    if (const int refused = check_target(target)) return errno_error(refused);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (folder / ".yat-replace.XXXXXX").string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno_error(errno);
    int error = injected_fault(ReplaceStep::Write);
    if (error == 0) error = write_all(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    // Looked at again just before the rename, so a link planted while the bytes
    // were written is refused too (the rename would replace it, not follow it).
    if (error == 0) error = check_target(target);
    if (error == 0) error = injected_fault(ReplaceStep::Rename);
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return errno_error(error);
    }
    return {};
}

bool is_refused_target(const std::error_code& error) noexcept {
    return error == std::errc::too_many_symbolic_link_levels || error == std::errc::is_a_directory ||
           error == std::errc::invalid_argument;
}

bool sync_folder(const std::filesystem::path& folder) noexcept {
    const UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return false;
    // Some file systems cannot flush a folder at all; the rename stands there.
    return ::fsync(fd.get()) == 0 || errno == EINVAL;
}

void set_replace_fault_hook(ReplaceFaultHook hook) noexcept { replace_fault_hook.store(hook); }

}  // namespace yat
