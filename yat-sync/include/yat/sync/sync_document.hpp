// `sync_document`: one document brought into agreement with its server copy.
//
// Fetch the server's copy, merge it into the local one, and, when the merged text
// differs from the server's bytes, write it back under the tag just fetched (or
// create-only when the server has none), then fetch again to verify. A refused
// precondition means another writer came between: start over from the fetch, at
// most `max_sync_attempts` times. A write that failed but whose bytes the
// verification finds stored counts as done.
//
// Generic over the document type through a codec of three operations; any codec
// failure is a RemoteError of kind Invalid. `local` holds the local copy on entry
// and the latest merged copy afterwards, so a later attempt starts from it.
//
// `listed_absent`: the caller's listing, made just before, shows no such document.
// The first attempt then writes create-only without fetching first; a document
// created meanwhile refuses the write (412), and the next attempt fetches.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "yat/sync/remote_store.hpp"

namespace yat::sync {

template <class C>
concept DocumentCodec = requires(const C& codec, std::string_view id, std::string_view text,
                                 const typename C::Document& document) {
    { codec.decode(id, text) } -> std::same_as<std::optional<typename C::Document>>;
    { codec.merge(document, document) } -> std::same_as<std::optional<typename C::Document>>;
    { codec.encode(document) } -> std::same_as<std::optional<std::string>>;
};

// The bytes now stored on the server for the document, and their strong tag.
struct SyncedText {
    std::string text;
    std::string tag;
    bool operator==(const SyncedText&) const = default;
};

inline constexpr int max_sync_attempts = 8;

// None when there is nothing to reconcile: the server no longer has the document
// and neither does this device (it was listed, then removed before the fetch).
template <DocumentCodec Codec>
yat::core::Task<RemoteResult<std::optional<SyncedText>>> sync_document(
    RemoteStore& remote, RemotePath path, std::string name, std::string id,
    std::optional<typename Codec::Document>& local, Codec codec = {}, bool listed_absent = false) {
    using Result = RemoteResult<std::optional<SyncedText>>;
    auto invalid = [] { return Result(std::unexpect, RemoteErrorKind::Invalid); };
    for (int attempt = 0; attempt < max_sync_attempts; ++attempt) {
        RemoteResult<std::optional<TaggedBody>> fetched{std::nullopt};
        if (attempt > 0 || !listed_absent || !local) fetched = co_await remote.get_tagged(path, name);
        if (!fetched) co_return Result(std::unexpect, std::move(fetched).error());
        std::optional<typename Codec::Document> merged;
        if (!*fetched) {
            if (!local) co_return std::nullopt;
            merged = *local;
        } else {
            auto decoded = codec.decode(id, (*fetched)->body);
            if (!decoded) co_return invalid();
            merged = local ? codec.merge(*local, *decoded) : std::move(decoded);
            if (!merged) co_return invalid();
            local = *merged;
        }
        auto text = codec.encode(*merged);
        if (!text) co_return invalid();
        if (*fetched && (*fetched)->body == *text) co_return SyncedText{std::move(*text), (*fetched)->tag};

        // The receipt's validator is never the precondition: only the tag fetched now.
        std::optional<std::string> expected;
        if (*fetched) expected = (*fetched)->tag;
        auto written = co_await remote.put_if_match(path, name, std::move(expected), *text);
        if (written && !*written) continue;  // another writer came between fetch and write

        auto verified = co_await remote.get_tagged(path, name);
        if (verified && *verified && (*verified)->body == *text)
            co_return SyncedText{std::move((*verified)->body), std::move((*verified)->tag)};
        if (written) continue;
        co_return Result(std::unexpect, std::move(written).error());
    }
    co_return Result(std::unexpect, RemoteErrorKind::Unavailable);
}

}  // namespace yat::sync
