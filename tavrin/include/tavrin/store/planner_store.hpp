// The planner's four tables in the model store's database, and the operations
// that change them, each in one "BEGIN IMMEDIATE" transaction.
//
//   planner_document  one JSON text per item, read back under its row id
//   planner_device    this device's actor id and its count of local writes (one
//                     row), checked at open against the device marker kept
//                     outside the database
//   planner_receipt   (document, server) -> entity tag the stored copy matched
//   planner_server    sync server accounts (url, username)
//
// The write operations take the database's driver, which the caller leased after
// flushing the store (`PlannerStore` does both); the loaders flush and lease
// themselves. A failed operation leaves the tables as they were. Every error is a
// `StoreError`; the planner's own ones have kind Driver and a "planner." message.
// UI thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/model/document.hpp"
#include "tavrin/store/device_marker.hpp"
#include "yat/persistence/database.hpp"
#include "yat/persistence/driver.hpp"
#include "yat/persistence/store_error.hpp"

namespace tavrin {

using yat::persistence::Database;
using yat::persistence::Driver;
using yat::persistence::StoreError;
using yat::persistence::StoreResult;

// One local write of a field.
struct FieldChange {
    std::string field;
    std::string value;
};

struct Server {
    std::string url;
    std::string username;
    bool operator==(const Server&) const = default;
};

// What a merge of a server's copy stored, and the fresh actor this device took when
// the copy showed another device writing under its actor (a copied database).
struct MergeOutcome {
    Document document;
    std::optional<std::string> new_actor;
};

// Creates the tables when missing (and the write count a file of an older version
// lacks) and returns this device's actor with the writes its marker now reserves
// (none without a marker). With a configuration folder, a database file whose
// device marker there is missing, names another actor (a copy, or a device that
// lost its markers) or reserves more than a block past the file's count (an older
// copy restored in place) takes a fresh actor in the same transaction; else the
// count moves up to the marker's block. A new block is reserved in the marker
// after the commit; when that write fails, the reservation is the count itself.
[[nodiscard]] StoreResult<DeviceMarker> open_planner_store(Driver& driver,
                                                           const std::optional<std::filesystem::path>& config_folder);

// Creates, stores and returns a new document of `kind` with the initial fields.
// It and `apply_edit` count one local write each.
[[nodiscard]] StoreResult<Document> create_item(Driver& driver, Kind kind, const std::vector<FieldChange>& fields,
                                                std::string_view actor);

// Writes the changes into the stored document; every edit drops its receipts.
[[nodiscard]] StoreResult<Document> apply_edit(Driver& driver, std::string_view id,
                                               const std::vector<FieldChange>& changes, std::string_view actor);

// Merges a server's copy into the stored one, stores the result when it differs,
// and records a receipt (server, validator) when the result equals the server's copy.
[[nodiscard]] StoreResult<MergeOutcome> merge_remote_documents(Driver& driver, const Document& remote,
                                                               std::string_view server, std::string_view validator);

// A server's copy of a document and the tag it was fetched under.
struct RemoteCopy {
    Document document;
    std::string validator;
};
// The merges of several copies in one transaction: one commit and one disk sync
// for all. The outcomes in the copies' order; a failure rolls all of them back.
[[nodiscard]] StoreResult<std::vector<MergeOutcome>> merge_remote_batch(Driver& driver,
                                                                        std::span<const RemoteCopy> copies,
                                                                        std::string_view server);

// With a username, adds the account or replaces its username; without, removes it.
// Either way the server's receipts are deleted.
[[nodiscard]] StoreResult<> set_server(Driver& driver, std::string_view url,
                                       std::optional<std::string_view> username);

[[nodiscard]] StoreResult<Documents> load_documents(Database& database);
// Ordered by url bytes.
[[nodiscard]] StoreResult<std::vector<Server>> load_servers(Database& database);
// Every stored document id with the validator of its receipt for `server`, if any.
[[nodiscard]] StoreResult<TextMap<std::optional<std::string>>> load_validators(Database& database,
                                                                               std::string_view server);

// The document a store's last create or edit wrote, and the stamp of the file
// then: the next edit of it starts from this copy while the file is unchanged.
struct LastWrite {
    std::string stamp;
    std::optional<Document> document;
};

// The opened planner store: the shared database and this device's actor. Copies
// share the actor, so an actor rotated by a merge reaches every holder.
class PlannerStore {
public:
    PlannerStore(std::shared_ptr<Database> database, std::string actor)
        : database_(std::move(database)), actor_(std::make_shared<std::string>(std::move(actor))),
          last_write_(std::make_shared<LastWrite>()) {}

    // Opens the planner tables on a database that was opened without models; the
    // device markers live in the app's configuration folder, or in `config_folder`.
    [[nodiscard]] static StoreResult<PlannerStore> open(std::shared_ptr<Database> database);
    [[nodiscard]] static StoreResult<PlannerStore> open(std::shared_ptr<Database> database,
                                                        const std::optional<std::filesystem::path>& config_folder);

    const std::string& actor() const noexcept { return *actor_; }
    Database& database() const noexcept { return *database_; }
    const std::shared_ptr<Database>& shared_database() const noexcept { return database_; }

    // The operations above with the flush and the driver lease around them. A
    // local write that reaches the marker's reserved count reserves the next block
    // before it returns, so no sync pass can send a write the marker does not cover.
    [[nodiscard]] StoreResult<Document> create_item(Kind kind, const std::vector<FieldChange>& fields) const;
    [[nodiscard]] StoreResult<Document> apply_edit(std::string_view id, const std::vector<FieldChange>& changes) const;
    // Adopts a rotated actor, and records it in the device marker, before it returns.
    [[nodiscard]] StoreResult<Document> merge_remote_documents(const Document& remote, std::string_view server,
                                                               std::string_view validator) const;
    // What a merge of several copies stored, in their order, up to a failure.
    struct BatchMerge {
        std::vector<Document> stored;
        std::optional<StoreError> failure;
    };
    // The copies merged in one transaction; when that fails, one by one, so the
    // copies before the failing one keep their merge as they would alone.
    [[nodiscard]] BatchMerge merge_remote_batch(std::span<const RemoteCopy> copies, std::string_view server) const;
    [[nodiscard]] StoreResult<> set_server(std::string_view url, std::optional<std::string_view> username) const;
    [[nodiscard]] StoreResult<std::optional<Document>> read_document(std::string_view id) const;

private:
    // The device marker's file and the count it reserves up to.
    struct Marker {
        std::filesystem::path file;
        std::uint64_t reserved = 0;
    };
    void record_in_marker(Driver& driver) const;
    void record_actor_in_marker() const;

    std::shared_ptr<Database> database_;
    std::shared_ptr<std::string> actor_;
    std::shared_ptr<Marker> marker_;  // none for a database in memory or without a folder; shared by copies
    std::shared_ptr<LastWrite> last_write_;  // shared by copies; touched only with the driver leased
};

}  // namespace tavrin
