#include "yat/sync/remote_store.hpp"

namespace yat::sync {

RemoteStore::Op<std::optional<std::vector<RemoteEntry>>> RemoteStore::list_tree(RemotePath) {
    co_return std::optional<std::vector<RemoteEntry>>();
}

RemoteStore::Op<bool> RemoteStore::create_collection(RemotePath path) {
    auto ensured = co_await ensure_collection(std::move(path));
    if (!ensured) co_return std::unexpected(std::move(ensured).error());
    // Whether it was there before is unknown: it may hold members.
    co_return false;
}

}  // namespace yat::sync
