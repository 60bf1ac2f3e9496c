// One sync pass against one server: the server's planner collection and the
// local planner tables brought into agreement, document by document.
//
// Layout on the server: "tavrin-v1", inside it one bucket collection per first
// character of the document ids, inside each "<id>.json" holding the document's
// text exactly as `encode_document` writes it. A document whose listed tag equals
// its receipt's validator is skipped; every other one goes through
// `sync_document`, up to `documents_in_flight` at a time, and a bucket's results
// are then merged into the store in id order, in one transaction, with a receipt
// for each stored copy that equals the server's. The order of the answers never
// changes the outcome.
//
// One listing finds what changed: the whole tree where the server lists it at
// once, else the planner collection and then each bucket. A collection is made
// only where that listing lacks it.
//
// Runs on the UI thread; the store's driver is leased for one call at a time and
// never across a wait. Dropping an unfinished pass cancels its requests; what was
// done stays done. The pass never deletes anything, on the server or locally.
#pragma once

#include <expected>

#include "tavrin/scene/scene.hpp"
#include "tavrin/store/planner_store.hpp"
#include "tavrin/sync/sync_failure.hpp"
#include "yat/core/task/task.hpp"
#include "yat/sync/remote_store.hpp"
#include "yat/sync/sync_document.hpp"

namespace tavrin {

inline constexpr std::string_view sync_collection = "tavrin-v1";

// Documents whose requests are in flight at once: one connection each (the WebDAV
// client's `connections_per_server` matches it). Chosen by measurement against a
// local Apache: past it the server, not the wire, is the limit.
inline constexpr std::size_t documents_in_flight = 4;

// The planner's document codec for `sync_document`: server copies are decoded
// with the remote bound on counters, and merged as this device (`actor`), so the
// copy written back keeps what the store's own merge keeps.
struct PlannerCodec {
    using Document = tavrin::Document;
    std::string actor;
    std::optional<Document> decode(std::string_view id, std::string_view text) const {
        return decode_remote_document(id, text);
    }
    std::optional<Document> merge(const Document& local, const Document& remote) const {
        return merge_documents(local, remote, actor);
    }
    std::optional<std::string> encode(const Document& document) const { return encode_document(document); }
};

[[nodiscard]] yat::core::Task<std::expected<void, SyncFailure>> sync_server(yat::sync::RemoteStore& remote,
                                                                            PlannerStore store, Scene scene);

}  // namespace tavrin
