#include "tavrin/sync/sync_server.hpp"

#include <set>

namespace tavrin {

namespace {

using yat::sync::RemoteErrorKind;
using yat::sync::RemotePath;

bool is_bucket_name(std::string_view name) {
    return name.size() == 1 && ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'a' && name[0] <= 'f'));
}

// A function rather than a lambda of the coroutine: its frame would hold the
// lambda, a type of no linkage.
std::expected<void, SyncFailure> failed_with(SyncFailure failure) { return std::unexpected(failure); }

}  // namespace

yat::core::Task<std::expected<void, SyncFailure>> sync_server(yat::sync::RemoteStore& remote, PlannerStore store,
                                                              Scene scene) {
    using Outcome = std::expected<void, SyncFailure>;
    const std::string collection(sync_collection);
    // Paths are built before each co_await: g++ 12 miscompiles braced lists inside one.
    const RemotePath top{collection};

    if (auto ensured = co_await remote.ensure_collection(top); !ensured)
        co_return failed_with(failure_for(ensured.error().kind));
    const std::string server = remote.base_url();

    auto validators = load_validators(store.database(), server);
    if (!validators) co_return failed_with(SyncFailure::StorageFailed);

    TextMap<std::set<std::string>> buckets;
    for (const auto& [id, validator] : *validators) buckets[id.substr(0, 1)].insert(id);

    auto names = co_await remote.list_names(top);
    if (!names) co_return failed_with(failure_for(names.error().kind));
    std::set<std::string> remote_buckets;
    for (std::string_view name : *names) {
        while (name.ends_with('/')) name.remove_suffix(1);
        if (!is_bucket_name(name)) continue;
        remote_buckets.emplace(name);
        buckets.try_emplace(std::string(name));
    }

    bool invalid = false;
    for (auto& [bucket, ids] : buckets) {
        const RemotePath path{collection, bucket};
        if (!remote_buckets.contains(bucket)) {
            if (auto ensured = co_await remote.ensure_collection(path); !ensured)
                co_return failed_with(failure_for(ensured.error().kind));
        }
        auto entries = co_await remote.list(path);
        if (!entries) co_return failed_with(failure_for(entries.error().kind));
        for (const auto& entry : *entries) {
            std::string_view name = entry.name;
            if (name.size() < 5 || !name.ends_with(".json")) continue;
            std::string stem(name.substr(0, name.size() - 5));
            if (!is_item_id(stem) || !stem.starts_with(bucket)) {
                invalid = true;
                continue;
            }
            auto known = validators->find(stem);
            const bool unchanged = entry.tag && known != validators->end() && known->second == *entry.tag;
            if (unchanged)
                ids.erase(stem);
            else
                ids.insert(std::move(stem));
        }

        for (const auto& id : ids) {
            auto stored = store.read_document(id);
            if (!stored) co_return failed_with(SyncFailure::StorageFailed);
            std::optional<Document> local = std::move(*stored);
            // The actor read per document: a merge may have rotated it.
            PlannerCodec codec;
            codec.actor = store.actor();
            auto synced =
                co_await yat::sync::sync_document<PlannerCodec>(remote, path, id + ".json", id, local, std::move(codec));
            if (!synced) {
                if (synced.error().kind == RemoteErrorKind::Invalid) {
                    invalid = true;
                    continue;
                }
                co_return failed_with(failure_for(synced.error().kind));
            }
            // Listed, then removed from the server, and never held here.
            if (!*synced) continue;
            auto document = decode_remote_document(id, (*synced)->text);
            if (!document) co_return failed_with(SyncFailure::InvalidDocument);
            auto merged = store.merge_remote_documents(*document, server, (*synced)->tag);
            if (!merged) co_return failed_with(SyncFailure::StorageFailed);
            scene.put_document(std::move(*merged));
        }
    }
    if (invalid) co_return failed_with(SyncFailure::InvalidDocument);
    co_return Outcome{};
}

}  // namespace tavrin
