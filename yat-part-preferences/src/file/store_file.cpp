#include "file/store_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

#include <fmt/core.h>

#include "yat/base/unique_fd.hpp"

namespace yat::preferences {

namespace {

using Fd = ::yat::UniqueFd;

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::uint64_t random_suffix() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
    // Without entropy yet the exclusive create still keeps writers apart; a
    // counter and the process id only make collisions rare.
    static std::atomic<std::uint64_t> counter{0};
    return (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
           static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&value));
}

// Makes the missing folders one by one, private to the user. Failures are left to
// the write that follows, which then fails itself.
void make_folders(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return;
    make_folders(folder.parent_path() == folder ? std::filesystem::path() : folder.parent_path());
    ::mkdir(folder.c_str(), 0700);
}

// A new temporary file beside `file`, created exclusively so that no other writer
// shares it and no leftover or planted link is ever written through.
std::optional<std::pair<std::filesystem::path, int>> create_temporary(const std::filesystem::path& file) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path temporary = file;
        temporary += fmt::format(".tmp.{:016x}", random_suffix());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return std::pair{std::move(temporary), fd};
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

bool sync_folder(const std::filesystem::path& folder) {
    Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return false;
    // Some file systems cannot flush a folder at all; the rename stands there.
    return ::fsync(fd.get()) == 0 || errno == EINVAL;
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
    auto created = create_temporary(file);
    if (!created) return false;
    auto& [temporary, raw_fd] = *created;
    Fd fd(raw_fd);
    const bool written = write_all(fd.get(), text) && ::fsync(fd.get()) == 0;
    if (!fd.close() || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return sync_folder(folder);
}

}  // namespace yat::preferences
