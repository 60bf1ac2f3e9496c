#include "yat/base/private_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

#include "yat/base/env.hpp"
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

constexpr std::string_view kTemporaryPrefix = ".yat-replace.";

// When this process started, on the coarse clock the file system stamps files with,
// so a file made by anyone after the start never looks older than it.
const timespec process_start = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}();

// A temporary of `replace_file`: the prefix and the six characters `mkstemp` puts.
bool is_temporary_name(std::string_view name) noexcept {
    if (!name.starts_with(kTemporaryPrefix) || name.size() != kTemporaryPrefix.size() + 6) return false;
    for (const char c : name.substr(kTemporaryPrefix.size())) {
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric) return false;
    }
    return true;
}

bool before_process_start(const timespec& time) noexcept {
    return time.tv_sec < process_start.tv_sec ||
           (time.tv_sec == process_start.tv_sec && time.tv_nsec < process_start.tv_nsec);
}

// Removes the temporaries a write that crashed left in `folder`. Only those last
// written before this process started go: a younger one may belong to a write of
// another process that is still under way. Best effort; a failure only leaves a file.
void remove_leftover_temporaries(const std::filesystem::path& folder) noexcept {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    const int folder_fd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!is_temporary_name(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || !before_process_start(info.st_mtim)) continue;
        ::unlinkat(folder_fd, entry->d_name, 0);
    }
    ::closedir(listing);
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
    remove_leftover_temporaries(folder);
    std::string temp = (folder / kTemporaryPrefix).string() + "XXXXXX";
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

std::optional<std::filesystem::path> make_private_temp_folder() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR", static_cast<const char*>(nullptr)}) {
        std::string base = "/tmp";
        if (variable) {
            std::optional<std::string> value = env_utf8(variable);
            if (!value || value->empty()) continue;
            base = std::move(*value);
        }
        std::string pattern = base + "/yat-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) return std::filesystem::path(pattern);
    }
    return std::nullopt;
}

}  // namespace yat
