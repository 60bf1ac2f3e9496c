/*
 * Keeps two running instances from using one database file, by holding an exclusive flock on a
 * lock file beside it. A successful claim puts the path and the open descriptor into a
 * process-wide list guarded by one mutex. A repeated claim of the same path succeeds without
 * locking again, as long as the lock file on disk is still the one held.
 */
#include "tavrin/store/database_claim.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "tavrin/store/document_rows.hpp"
#include "yat/base/log.hpp"
#include "yat/base/unique_fd.hpp"

namespace tavrin {

namespace {

struct Claims {
    std::mutex mutex;
    std::vector<std::pair<std::filesystem::path, yat::UniqueFd>> held;
};

// Leaked: held until the process ends, also past the statics' destruction.
Claims& claims() {
    static Claims* const instance = new Claims();
    return *instance;
}

// Compares device and inode, so a lock file deleted or replaced since the claim does not match,
// nor does one that cannot be examined.
bool is_file_at(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

yat::persistence::StoreResult<> claim_database_file(const std::filesystem::path& file) {
    std::filesystem::path lock_path = file;
    // Appended to the name, not joined as a component: "a/plan.db" gives "a/plan.db.lock".
    lock_path += ".lock";
    Claims& all = claims();
    const std::lock_guard guard(all.mutex);
    for (auto it = all.held.begin(); it != all.held.end(); ++it) {
        if (it->first != file) continue;
        if (is_file_at(it->second.get(), lock_path)) return {};
        all.held.erase(it);  // the lock file was replaced: claim the one there now
        break;
    }
    yat::UniqueFd fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        YAT_LOG(warn, "tavrin::store", "the planner database's lock {} cannot be opened: {}", lock_path.string(),
                std::strerror(errno));
        return std::unexpected(planner_error("planner.database_lock"));
    }
    // A flock belongs to one opening of the file, so a second opening in this same process would
    // be refused too; hence the search of the list first.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            YAT_LOG(warn, "tavrin::store", "the planner database {} is open in another instance; it stays closed here",
                    file.string());
            return std::unexpected(planner_error("planner.database_in_use"));
        }
        YAT_LOG(warn, "tavrin::store", "the planner database's lock {} cannot be taken: {}", lock_path.string(),
                std::strerror(errno));
        return std::unexpected(planner_error("planner.database_lock"));
    }
    all.held.emplace_back(file, std::move(fd));
    return {};
}

}  // namespace tavrin
