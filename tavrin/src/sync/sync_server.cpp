#include "tavrin/sync/sync_server.hpp"

#include <map>
#include <memory>
#include <set>

namespace tavrin {

// Named, not file-local: they live in the pass's coroutine frame.
namespace server_detail {

using yat::sync::RemoteEntry;
using yat::sync::RemoteResult;
using yat::sync::SyncedText;
using Synced = RemoteResult<std::optional<SyncedText>>;

// One document's reconciliation. Boxed: `sync_document` holds on to `local`.
struct DocumentSync {
    std::string id;
    std::optional<Document> local;
    std::optional<yat::core::Task<Synced>> task;
    std::optional<Synced> result;
};

// Ready once at least one document in flight has its result. The tasks share the
// pass's waker, so an answer to any of them polls them all again; each polls only
// what it waits for.
struct AnySettled {
    std::vector<std::unique_ptr<DocumentSync>>* syncs;
    std::optional<std::monostate> poll(yat::core::Context& cx) {
        bool settled = false;
        for (auto& sync : *syncs) {
            if (!sync->task || sync->result) continue;
            if (auto out = sync->task->poll(cx)) {
                sync->result.emplace(std::move(*out));
                sync->task.reset();
                settled = true;
            }
        }
        if (settled) return std::monostate{};
        return std::nullopt;
    }
};

// What the pass knows of a bucket on the server.
struct BucketListing {
    bool exists = false;
    bool listed = false;  // `entries` came with the tree
    std::vector<RemoteEntry> entries;
};

}  // namespace server_detail

namespace {

using server_detail::AnySettled;
using server_detail::BucketListing;
using server_detail::DocumentSync;
using yat::sync::RemoteErrorKind;
using yat::sync::RemotePath;

bool is_bucket_name(std::string_view name) {
    return name.size() == 1 && ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'a' && name[0] <= 'f'));
}

// A function rather than a lambda of the coroutine: its frame would hold the
// lambda, a type of no linkage.
std::expected<void, SyncFailure> failed_with(SyncFailure failure) { return std::unexpected(failure); }

// The tree's entries by bucket. A bucket listed without any member may be one
// the server did not descend into (a server may answer a whole-tree listing as a
// one-level one), so it is listed again on its own; a bucket without members is
// rare (a pass stopped between making it and its first write).
std::map<std::string, BucketListing> buckets_of_tree(std::vector<yat::sync::RemoteEntry> tree) {
    std::map<std::string, BucketListing> out;
    for (auto& entry : tree) {
        std::string_view name = entry.name;
        const auto slash = name.find('/');
        if (slash == std::string_view::npos || !is_bucket_name(name.substr(0, slash))) continue;
        BucketListing& bucket = out[std::string(name.substr(0, slash))];
        bucket.exists = true;
        const std::string_view member = name.substr(slash + 1);
        if (member.empty()) continue;
        bucket.listed = true;
        // Deeper members are not the bucket's; a one-level listing would show
        // their collection, which is no document either.
        if (member.find('/') != std::string_view::npos) continue;
        bucket.entries.push_back({std::string(member), std::move(entry.tag)});
    }
    return out;
}

// The bucket's results in id order: merged into the store in one transaction, then
// shown. The first failure in id order ends the pass after what came before it
// was stored; a document of kind Invalid only marks the pass.
std::optional<SyncFailure> apply_results(std::vector<std::unique_ptr<DocumentSync>>& syncs, const PlannerStore& store,
                                         const Scene& scene, const std::string& server, bool& invalid) {
    std::vector<RemoteCopy> copies;
    std::optional<SyncFailure> failure;
    for (auto& sync : syncs) {
        if (!sync->result) break;  // never started: a failure came before
        auto& synced = *sync->result;
        if (!synced) {
            if (synced.error().kind == RemoteErrorKind::Invalid) {
                invalid = true;
                continue;
            }
            failure = failure_for(synced.error().kind);
            break;
        }
        // Listed, then removed from the server, and never held here.
        if (!*synced) continue;
        auto document = decode_remote_document(sync->id, (*synced)->text);
        if (!document) {
            failure = SyncFailure::InvalidDocument;
            break;
        }
        copies.push_back(RemoteCopy{std::move(*document), std::move((*synced)->tag)});
    }
    auto merged = store.merge_remote_batch(copies, server);
    for (Document& document : merged.stored) scene.put_document(std::move(document));
    if (merged.failure) return SyncFailure::StorageFailed;
    return failure;
}

}  // namespace

yat::core::Task<std::expected<void, SyncFailure>> sync_server(yat::sync::RemoteStore& remote, PlannerStore store,
                                                              Scene scene) {
    using Outcome = std::expected<void, SyncFailure>;
    const std::string collection(sync_collection);
    // Paths are built before each co_await: g++ 12 miscompiles braced lists inside one.
    const RemotePath top{collection};
    const std::string server = remote.base_url();

    auto validators = load_validators(store.database(), server);
    if (!validators) co_return failed_with(SyncFailure::StorageFailed);

    TextMap<std::set<std::string>> buckets;
    for (const auto& [id, validator] : *validators) buckets[id.substr(0, 1)].insert(id);

    // The whole tree in one listing where the server allows it; else the planner
    // collection's members. A missing planner collection is made, and is empty.
    std::map<std::string, BucketListing> listings;
    auto tree = co_await remote.list_tree(top);
    bool top_missing = !tree && tree.error().kind == RemoteErrorKind::NotFound;
    if (!tree && !top_missing) co_return failed_with(failure_for(tree.error().kind));
    if (tree && *tree) {
        listings = buckets_of_tree(std::move(**tree));
    } else if (tree) {
        auto names = co_await remote.list_names(top);
        top_missing = !names && names.error().kind == RemoteErrorKind::NotFound;
        if (!names && !top_missing) co_return failed_with(failure_for(names.error().kind));
        if (names)
            for (std::string_view name : *names) {
                while (name.ends_with('/')) name.remove_suffix(1);
                if (is_bucket_name(name)) listings[std::string(name)].exists = true;
            }
    }
    if (top_missing) {
        if (auto ensured = co_await remote.ensure_collection(top); !ensured)
            co_return failed_with(failure_for(ensured.error().kind));
    }
    for (const auto& [bucket, listing] : listings) buckets.try_emplace(bucket);

    bool invalid = false;
    for (auto& [bucket, ids] : buckets) {
        const RemotePath path{collection, bucket};
        BucketListing& listing = listings[bucket];
        if (!listing.exists) {
            auto created = co_await remote.create_collection(path);
            if (!created) co_return failed_with(failure_for(created.error().kind));
            // Made by this call, so empty; found there, so listed like any other. A
            // server that calls an existing bucket made only hides documents another
            // device put there since the listing: they come with the next pass, as
            // those of a bucket made after the listing do.
            listing.listed = *created;
        }
        if (!listing.listed) {
            auto entries = co_await remote.list(path);
            if (!entries) co_return failed_with(failure_for(entries.error().kind));
            listing.entries = std::move(*entries);
        }
        std::set<std::string> listed;
        for (auto& entry : listing.entries) {
            std::string_view name = entry.name;
            if (name.size() < 5 || !name.ends_with(".json")) continue;
            std::string stem(name.substr(0, name.size() - 5));
            if (!is_item_id(stem) || !stem.starts_with(bucket)) {
                invalid = true;
                continue;
            }
            listed.insert(stem);
            auto known = validators->find(stem);
            const bool unchanged = entry.tag && known != validators->end() && known->second == *entry.tag;
            if (unchanged)
                ids.erase(stem);
            else
                ids.insert(std::move(stem));
        }

        // Up to `documents_in_flight` documents at a time, started in id order;
        // after a failure no more start, and those in flight finish.
        std::vector<std::unique_ptr<DocumentSync>> syncs;
        for (const auto& id : ids) syncs.push_back(std::make_unique<DocumentSync>(DocumentSync{id, {}, {}, {}}));
        std::size_t next = 0;
        std::size_t running = 0;
        bool stopping = false;
        bool read_failed = false;
        for (;;) {
            while (!stopping && running < documents_in_flight && next < syncs.size()) {
                DocumentSync& sync = *syncs[next++];
                auto stored = store.read_document(sync.id);
                if (!stored) {
                    stopping = read_failed = true;
                    break;
                }
                sync.local = std::move(*stored);
                // The actor read per document: a merge may have rotated it.
                PlannerCodec codec;
                codec.actor = store.actor();
                sync.task.emplace(yat::sync::sync_document<PlannerCodec>(
                    remote, path, sync.id + ".json", sync.id, sync.local, std::move(codec),
                    !listed.contains(sync.id)));
                ++running;
            }
            if (running == 0) break;
            AnySettled settled{&syncs};
            co_await settled;
            running = 0;
            for (const auto& sync : syncs) {
                if (sync->task) ++running;
                if (sync->result && !*sync->result && sync->result->error().kind != RemoteErrorKind::Invalid)
                    stopping = true;
            }
        }
        // A failed read of the store ends the pass once what settled before it is kept.
        if (auto failure = apply_results(syncs, store, scene, server, invalid)) co_return failed_with(*failure);
        if (read_failed) co_return failed_with(SyncFailure::StorageFailed);
    }
    if (invalid) co_return failed_with(SyncFailure::InvalidDocument);
    co_return Outcome{};
}

}  // namespace tavrin
