// `RemoteStore`: what the sync engine sees of a server, fourteen operations on
// collections and named documents, and two a remote may offer to save requests
// (a whole tree in one listing, a collection made below a known parent).
//
// Every operation but `base_url` is a `Task` that borrows the store until it
// completes and yields its result or a `RemoteError`; destroying an unfinished
// task cancels its request. Paths are segment lists under the base collection the
// user configured; document bodies are byte strings the store never looks into.
// Entity tags are complete ETag texts, quotes included; a store only ever hands
// out strong tags. Tasks run on the UI thread's executor.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "yat/core/task/task.hpp"
#include "yat/sync/remote_error.hpp"

namespace yat::sync {

template <class T = void>
using RemoteResult = std::expected<T, RemoteError>;

// Segments naming a collection below the base collection; empty names the base.
using RemotePath = std::vector<std::string>;

struct RemoteEntry {
    std::string name;                // the decoded last path component; a collection keeps its "/"
    std::optional<std::string> tag;  // strong entity tag, if the listing gave one
    bool operator==(const RemoteEntry&) const = default;
};

struct TaggedBody {
    std::string body;
    std::string tag;  // strong entity tag
    bool operator==(const TaggedBody&) const = default;
};

struct FetchOutcome {
    enum class Kind : std::uint8_t { NotModified, Absent, Fetched };
    Kind kind = Kind::Absent;
    std::string body;                // Fetched only
    std::optional<std::string> tag;  // Fetched only: the strong tag, if any
};

enum class CreateOutcome : std::uint8_t { Created = 0, AlreadyExists = 1 };

struct UploadOutcome {
    enum class Kind : std::uint8_t { Stored = 1, DestinationExists = 2 };
    Kind kind = Kind::Stored;
    std::array<std::uint8_t, 32> sha256{};  // Stored only: digest of the stored content
};

// Told how far an upload got.
class TransferObserver {
public:
    virtual ~TransferObserver() = default;
    // Reserved for transfers that report their start; uploads never call it.
    virtual void started() {}
    virtual void progress(std::uint64_t bytes_sent) = 0;
};

// The observer of an upload whose progress nobody follows.
class SilentTransferObserver final : public TransferObserver {
public:
    void progress(std::uint64_t) override {}
};

// A caller's writable byte stream: takes every chunk whole, in order.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    [[nodiscard]] virtual std::expected<void, std::error_code> write(std::span<const std::uint8_t> chunk) = 0;
};

class RemoteStore {
public:
    template <class T = void>
    using Op = yat::core::Task<RemoteResult<T>>;

    virtual ~RemoteStore() = default;

    // 1. The base URL text; also the remote's identity (the server of receipts).
    virtual std::string base_url() const = 0;
    // 2. Creates the collection and its parents where missing.
    virtual Op<> ensure_collection(RemotePath path) = 0;
    // 3. Member names, in the server's order.
    virtual Op<std::vector<std::string>> list_names(RemotePath path) = 0;
    // 4. The body, or none on 404.
    virtual Op<std::optional<std::string>> get(RemotePath path, std::string name) = 0;
    // 5. A conditional read against a known tag.
    virtual Op<FetchOutcome> get_if_changed(RemotePath path, std::string name, std::optional<std::string> known) = 0;
    // 6. An unconditional write.
    virtual Op<> put(RemotePath path, std::string name, std::string body) = 0;
    // 7. A create-only write.
    virtual Op<CreateOutcome> put_if_absent(RemotePath path, std::string name, std::string body) = 0;
    // 8. A verified upload of a local file; true when the destination already existed.
    virtual Op<bool> upload_file(RemotePath path, std::string name, std::string local_path, std::uint64_t limit) = 0;
    // 9. The same, reporting progress.
    virtual Op<UploadOutcome> upload_file_observed(RemotePath path, std::string name, std::string local_path,
                                                   std::uint64_t limit, TransferObserver& observer) = 0;
    // 10. A document into a sink; false on 404.
    virtual Op<bool> download_to(RemotePath path, std::string name, ByteSink& sink, std::uint64_t limit) = 0;
    // 11. Deletes a document; false on 404. (`delete` in the server's words.)
    virtual Op<bool> delete_document(RemotePath path, std::string name) = 0;
    // 12. Members with their strong tags, in the server's order.
    virtual Op<std::vector<RemoteEntry>> list(RemotePath path) = 0;
    // 13. Body and strong tag, or none on 404; a reply without a strong tag fails.
    virtual Op<std::optional<TaggedBody>> get_tagged(RemotePath path, std::string name) = 0;
    // 14. Writes when the current tag equals `expected`, or, without one, only when
    //     the document is absent; false when the precondition failed (412).
    virtual Op<bool> put_if_match(RemotePath path, std::string name, std::optional<std::string> expected,
                                  std::string body) = 0;

    // ---- Offered where the server allows; the defaults cost what they replace ----

    // Every member below the collection, at any depth, with its strong tag; names
    // are relative paths ("a/", "a/x.json"), collections ending in "/". None when
    // the remote will not list a whole tree (refused, or too large for one reply):
    // the caller lists collection by collection. The default offers none.
    virtual Op<std::optional<std::vector<RemoteEntry>>> list_tree(RemotePath path);
    // Creates the last collection of the path, whose parent the caller knows to
    // exist; true when this call made it (so it is empty), false when it was there
    // already. A server may answer a collection that exists as made (rclone does):
    // true means empty as far as the server said. The default ensures the whole
    // path and answers false.
    virtual Op<bool> create_collection(RemotePath path);
};

}  // namespace yat::sync
