#include "file/store_file.hpp"

#include <errno.h>
#include <fcntl.h>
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

}  // namespace

std::expected<std::optional<std::string>, Unreadable> read_store_file(const std::filesystem::path& file) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        return std::unexpected(Unreadable{errno});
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
    const std::filesystem::path folder = file.parent_path();
    make_folders(folder);
    return replace_file(file, text).has_value() && sync_folder(folder);
}

}  // namespace yat::preferences
