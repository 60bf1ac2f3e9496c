#include "tavrin/store/planner_store.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "tavrin/store/device_marker.hpp"
#include "tavrin/store/document_rows.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/log.hpp"
#include "yat/base/try.hpp"
#include "yat/persistence/sql_value.hpp"
#include "yat/spec/app_paths.hpp"

namespace tavrin {

using yat::persistence::Params;
using yat::persistence::Row;
using yat::persistence::SqlValue;

namespace {

constexpr std::string_view create_tables =
    "CREATE TABLE IF NOT EXISTS planner_document(id TEXT PRIMARY KEY NOT NULL, json TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS planner_device(slot INTEGER PRIMARY KEY CHECK(slot=1), actor TEXT NOT NULL);\n"
    "INSERT OR IGNORE INTO planner_device(slot,actor) VALUES(1,lower(hex(randomblob(16))));\n"
    "CREATE TABLE IF NOT EXISTS planner_receipt(id TEXT NOT NULL, server TEXT NOT NULL, validator TEXT NOT NULL, "
    "PRIMARY KEY(id,server));\n"
    "CREATE TABLE IF NOT EXISTS planner_server(url TEXT PRIMARY KEY NOT NULL, username TEXT NOT NULL);";

constexpr std::string_view select_actor = "SELECT actor FROM planner_device WHERE slot=1";

// The local writes made on this file, counted so the device marker can tell an
// older copy of it restored in place; each open moves the count up to the block
// the marker reserved. Files made before the count start at 0.
constexpr std::string_view has_write_count =
    "SELECT count(*) FROM pragma_table_info('planner_device') WHERE name='writes'";
constexpr std::string_view add_write_count = "ALTER TABLE planner_device ADD COLUMN writes INTEGER NOT NULL DEFAULT 0";
constexpr std::string_view count_write = "UPDATE planner_device SET writes=writes+1 WHERE slot=1";

// "BEGIN IMMEDIATE", the body, then "COMMIT"; a failing body or commit rolls back
// (the rollback's own failure is not reported) and returns the first error.
template <class Body>
auto in_transaction(Driver& driver, Body&& body) -> decltype(body()) {
    YAT_TRY_VOID(driver.execute_batch("BEGIN IMMEDIATE"));
    auto result = body();
    if (!result) {
        (void)driver.rollback();
        return result;
    }
    if (auto committed = driver.commit(); !committed) {
        (void)driver.rollback();
        return std::unexpected(std::move(committed).error());
    }
    return result;
}

StoreResult<> apply_changes(Document& document, const std::vector<FieldChange>& changes, std::string_view actor) {
    for (const auto& change : changes)
        if (document.set_field(actor, change.field, change.value))
            return std::unexpected(planner_error("planner.invalid_document"));
    return {};
}

StoreResult<std::string> device_actor(Driver& driver) {
    auto actor = YAT_TRY(query_text(driver, select_actor, {}));
    if (!actor || !is_item_id(*actor)) return std::unexpected(planner_error("planner.identity"));
    return std::move(*actor);
}

StoreResult<std::uint64_t> query_count(Driver& driver, std::string_view sql) {
    SqlValue kept;
    YAT_TRY_VOID(driver.query(sql, {}, [&](const Row& row) { row_first_value(kept, row); }));
    const std::int64_t* count = kept.as_int();
    if (count == nullptr || *count < 0) return std::unexpected(planner_error("planner.identity"));
    return static_cast<std::uint64_t>(*count);
}

StoreResult<> ensure_write_count(Driver& driver) {
    if (YAT_TRY(query_count(driver, has_write_count)) == 0) YAT_TRY(driver.execute(add_write_count, {}));
    return {};
}

constexpr std::string_view select_write_count = "SELECT writes FROM planner_device WHERE slot=1";

StoreResult<std::string> rotate_actor(Driver& driver) {
    YAT_TRY(driver.execute("UPDATE planner_device SET actor=lower(hex(randomblob(16))) WHERE slot=1", {}));
    return device_actor(driver);
}

// The device marker of the open database file; none for a database in memory,
// which no copy can share.
StoreResult<std::optional<std::filesystem::path>> device_marker_of(Driver& driver,
                                                                   const std::filesystem::path& config_folder) {
    const auto file = YAT_TRY(query_text(driver, "SELECT file FROM pragma_database_list WHERE name='main'", {}));
    if (!file || file->empty()) return std::nullopt;
    return device_marker_file(config_folder, *file);
}

// Whether a server's copy shows another device writing under this device's actor:
// a counter of the actor above the stored copy's (or for a document or field the
// store lacks), or the same counter holding another value.
bool shows_shared_actor(const Document* stored, const Document& remote, const std::string& actor) {
    for (const auto& [name, reg] : remote.fields) {
        auto remote_counter = reg.seen.find(actor);
        if (remote_counter == reg.seen.end()) continue;
        const Register* local = nullptr;
        if (stored != nullptr) {
            auto it = stored->fields.find(name);
            if (it != stored->fields.end()) local = &it->second;
        }
        std::uint64_t local_counter = 0;
        if (local != nullptr) {
            auto it = local->seen.find(actor);
            if (it != local->seen.end()) local_counter = it->second;
        }
        if (remote_counter->second > local_counter) return true;
        if (local != nullptr && remote_counter->second == local_counter) {
            auto a = local->tips.find(actor);
            auto b = reg.tips.find(actor);
            if (a != local->tips.end() && b != reg.tips.end() && a->second != b->second) return true;
        }
    }
    return false;
}

// Runs one query and converts each row's first two values; the first failing
// conversion fails the whole load.
template <class Convert>
auto load_pairs(Database& database, std::string_view sql, const Params& params, Convert&& convert)
    -> StoreResult<std::vector<typename decltype(convert(SqlValue(), SqlValue()))::value_type>> {
    YAT_TRY_VOID(database.flush());
    std::vector<std::pair<SqlValue, SqlValue>> rows;
    {
        auto driver = database.driver_mut();
        YAT_TRY_VOID(driver->query(sql, params, [&](const Row& row) { rows.emplace_back(row.get(0), row.get(1)); }));
    }
    std::vector<typename decltype(convert(SqlValue(), SqlValue()))::value_type> out;
    out.reserve(rows.size());
    for (auto& [first, second] : rows) out.push_back(YAT_TRY(convert(std::move(first), std::move(second))));
    return out;
}

}  // namespace

StoreResult<DeviceMarker> open_planner_store(Driver& driver,
                                             const std::optional<std::filesystem::path>& config_folder) {
    std::optional<std::filesystem::path> marker;
    std::string actor;
    std::uint64_t writes = 0;
    YAT_TRY_VOID(in_transaction(driver, [&]() -> StoreResult<> {
        YAT_TRY_VOID(driver.execute_batch(create_tables));
        YAT_TRY_VOID(ensure_write_count(driver));
        actor = YAT_TRY(device_actor(driver));
        writes = YAT_TRY(query_count(driver, select_write_count));
        if (!config_folder) return {};
        marker = YAT_TRY(device_marker_of(driver, *config_folder));
        if (!marker) return {};
        const auto marked = read_device_marker(*marker);
        // The file reached the marker's block, or went past it when the marker's
        // last write failed: this file is the newest.
        if (marked && marked->actor == actor && marked->reserved &&
            *marked->reserved <= writes + device_marker_block) {
            // The block counts as used, so a copy of the file as it is now falls
            // below the next one.
            if (*marked->reserved > writes) {
                writes = *marked->reserved;
                YAT_TRY(driver.execute("UPDATE planner_device SET writes=? WHERE slot=1",
                                       {SqlValue(static_cast<std::int64_t>(writes))}));
            }
            return {};
        }
        // A copy of the file, an older copy restored in place, or a device that lost
        // its markers: a fresh actor before anything is written under the old one,
        // which may hold higher counters elsewhere.
        actor = YAT_TRY(rotate_actor(driver));
        return {};
    }));
    if (!marker) return DeviceMarker{std::move(actor), std::nullopt};
    DeviceMarker next{std::move(actor), writes + device_marker_block};
    // Unwritten, nothing is reserved: the next local write tries again.
    if (!write_device_marker(*marker, next)) next.reserved = writes;
    return next;
}

namespace {

// Changes to the file since a stamp: this connection's changed rows, and the
// commits of every other connection. Read inside a write transaction, nothing
// else can write until it ends.
StoreResult<std::string> write_stamp(Driver& driver) {
    auto stamp = YAT_TRY(
        query_text(driver, "SELECT total_changes() || ',' || (SELECT data_version FROM pragma_data_version)", {}));
    return stamp.value_or(std::string());
}

// The stored document as the last write left it, when nothing was written since:
// a note typed into is written at every key, and reading and parsing the row it
// replaces would cost as much as the write.
StoreResult<std::optional<Document>> known_or_stored(Driver& driver, std::string_view id, LastWrite* last) {
    if (last != nullptr && last->document && last->document->id == id &&
        YAT_TRY(write_stamp(driver)) == last->stamp)
        return std::exchange(last->document, std::nullopt);
    if (last != nullptr) last->document.reset();
    return read_document(driver, id);
}

// Runs a write's transaction and keeps the document it stored for the next edit,
// with the stamp its writes left: read before the commit, while no other
// connection can write, and kept only once the commit went through.
template <class Body>
StoreResult<Document> remembered_write(Driver& driver, LastWrite* last, Body&& body) {
    std::string stamp;
    auto written = in_transaction(driver, [&]() -> StoreResult<Document> {
        Document document = YAT_TRY(body());
        if (last != nullptr) stamp = YAT_TRY(write_stamp(driver));
        return document;
    });
    if (written && last != nullptr) *last = LastWrite{std::move(stamp), *written};
    return written;
}

// An edit's transaction. The remembered document is taken for its duration, so a
// failure leaves none behind.
StoreResult<Document> edit_in_transaction(Driver& driver, std::string_view id, const std::vector<FieldChange>& changes,
                                          std::string_view actor, LastWrite* last) {
    return remembered_write(driver, last, [&]() -> StoreResult<Document> {
        auto stored = YAT_TRY(known_or_stored(driver, id, last));
        if (!stored) return std::unexpected(planner_error("planner.item_missing"));
        YAT_TRY_VOID(apply_changes(*stored, changes, actor));
        // Written even when nothing changed: every edit drops the document's receipts.
        YAT_TRY_VOID(write_document(driver, *stored));
        YAT_TRY(driver.execute(count_write, {}));
        return std::move(*stored);
    });
}

StoreResult<Document> create_in_transaction(Driver& driver, Kind kind, const std::vector<FieldChange>& fields,
                                            std::string_view actor, LastWrite* last) {
    if (last != nullptr) last->document.reset();
    return remembered_write(driver, last, [&]() -> StoreResult<Document> {
        auto id = YAT_TRY(query_text(driver, "SELECT lower(hex(randomblob(16)))", {}));
        if (!id) return std::unexpected(planner_error("planner.identity"));
        if (YAT_TRY(read_document(driver, *id))) return std::unexpected(planner_error("planner.collision"));
        Document document;
        document.id = std::move(*id);
        document.kind = kind;
        YAT_TRY_VOID(apply_changes(document, fields, actor));
        YAT_TRY_VOID(write_document(driver, document));
        YAT_TRY(driver.execute(count_write, {}));
        return document;
    });
}

}  // namespace

StoreResult<Document> create_item(Driver& driver, Kind kind, const std::vector<FieldChange>& fields,
                                  std::string_view actor) {
    return create_in_transaction(driver, kind, fields, actor, nullptr);
}

StoreResult<Document> apply_edit(Driver& driver, std::string_view id, const std::vector<FieldChange>& changes,
                                 std::string_view actor) {
    return edit_in_transaction(driver, id, changes, actor, nullptr);
}

namespace {

// One merge inside the caller's transaction.
StoreResult<MergeOutcome> merge_one(Driver& driver, const Document& remote, std::string_view server,
                                    std::string_view validator) {
    {
        const std::string actor = YAT_TRY(device_actor(driver));
        auto stored = YAT_TRY(read_document(driver, remote.id));
        MergeOutcome outcome;
        if (!stored) {
            outcome.document = remote;
            YAT_TRY_VOID(write_document(driver, outcome.document));
        } else {
            auto merged = merge_documents(*stored, remote, actor);
            if (!merged) return std::unexpected(planner_error("planner.invalid_document"));
            outcome.document = std::move(*merged);
            if (outcome.document != *stored) YAT_TRY_VOID(write_document(driver, outcome.document));
        }
        if (outcome.document == remote)
            YAT_TRY(driver.execute("INSERT OR REPLACE INTO planner_receipt VALUES(?,?,?)",
                                   {SqlValue(outcome.document.id), SqlValue(server), SqlValue(validator)}));
        // Another device writes under this actor, or an older copy of this file was
        // restored; a fresh actor keeps this device's next writes from colliding.
        if (shows_shared_actor(stored ? &*stored : nullptr, remote, actor)) {
            outcome.new_actor = YAT_TRY(rotate_actor(driver));
            YAT_LOG(warn, "tavrin::store",
                    "document {} from {} carries writes of this device's actor {} that it never made; "
                    "this device now writes as {}",
                    yat::debug_quoted(remote.id), yat::debug_quoted(server), actor, *outcome.new_actor);
        }
        return outcome;
    }
}

}  // namespace

StoreResult<MergeOutcome> merge_remote_documents(Driver& driver, const Document& remote, std::string_view server,
                                                 std::string_view validator) {
    return in_transaction(driver, [&] { return merge_one(driver, remote, server, validator); });
}

StoreResult<std::vector<MergeOutcome>> merge_remote_batch(Driver& driver, std::span<const RemoteCopy> copies,
                                                          std::string_view server) {
    return in_transaction(driver, [&]() -> StoreResult<std::vector<MergeOutcome>> {
        std::vector<MergeOutcome> outcomes;
        outcomes.reserve(copies.size());
        for (const RemoteCopy& copy : copies)
            outcomes.push_back(YAT_TRY(merge_one(driver, copy.document, server, copy.validator)));
        return outcomes;
    });
}

StoreResult<> set_server(Driver& driver, std::string_view url, std::optional<std::string_view> username) {
    return in_transaction(driver, [&]() -> StoreResult<> {
        YAT_TRY(driver.execute("DELETE FROM planner_receipt WHERE server=?", {SqlValue(url)}));
        if (username) {
            YAT_TRY(driver.execute("INSERT INTO planner_server VALUES(?,?)\n"
                                   "         ON CONFLICT(url) DO UPDATE SET username=excluded.username",
                                   {SqlValue(url), SqlValue(*username)}));
        } else {
            YAT_TRY(driver.execute("DELETE FROM planner_server WHERE url=?", {SqlValue(url)}));
        }
        return {};
    });
}

StoreResult<std::vector<Server>> load_servers(Database& database) {
    return load_pairs(database, "SELECT url,username FROM planner_server ORDER BY url", {},
                      [](SqlValue url, SqlValue username) -> StoreResult<Server> {
                          return Server{YAT_TRY(yat::persistence::value_into_text(std::move(url))),
                                        YAT_TRY(yat::persistence::value_into_text(std::move(username)))};
                      });
}

StoreResult<TextMap<std::optional<std::string>>> load_validators(Database& database, std::string_view server) {
    auto pairs = YAT_TRY(load_pairs(
        database,
        "SELECT d.id,r.validator FROM planner_document d\n"
        "         LEFT JOIN planner_receipt r ON r.id=d.id AND r.server=?",
        {SqlValue(server)},
        [](SqlValue id, SqlValue validator) -> StoreResult<std::pair<std::string, std::optional<std::string>>> {
            auto text = YAT_TRY(yat::persistence::value_into_text(std::move(id)));
            if (validator.is_null()) return std::pair{std::move(text), std::optional<std::string>()};
            return std::pair{std::move(text),
                             std::optional(YAT_TRY(yat::persistence::value_into_text(std::move(validator))))};
        }));
    TextMap<std::optional<std::string>> out;
    for (auto& [id, validator] : pairs) out.insert_or_assign(std::move(id), std::move(validator));
    return out;
}

StoreResult<PlannerStore> PlannerStore::open(std::shared_ptr<Database> database) {
    return open(std::move(database), yat::spec::config_dir());
}

StoreResult<PlannerStore> PlannerStore::open(std::shared_ptr<Database> database,
                                             const std::optional<std::filesystem::path>& config_folder) {
    YAT_TRY_VOID(database->flush());
    DeviceMarker device;
    std::optional<std::filesystem::path> marker;
    {
        auto driver = database->driver_mut();
        device = YAT_TRY(open_planner_store(*driver, config_folder));
        if (config_folder) marker = YAT_TRY(device_marker_of(*driver, *config_folder));
    }
    PlannerStore store(std::move(database), std::move(device.actor));
    if (marker && device.reserved) store.marker_ = std::make_shared<Marker>(Marker{std::move(*marker), *device.reserved});
    return store;
}

void PlannerStore::record_in_marker(Driver& driver) const {
    if (!marker_) return;
    // The write is committed either way; a marker left behind only weakens the
    // check at the next open, and its writer has said so.
    auto writes = query_count(driver, select_write_count);
    if (!writes) {
        YAT_LOG(warn, "tavrin::store", "the device row did not read after a write: {}", writes.error().display());
        return;
    }
    if (*writes < marker_->reserved) return;
    if (write_device_marker(marker_->file, {*actor_, *writes + device_marker_block}))
        marker_->reserved = *writes + device_marker_block;
}

void PlannerStore::record_actor_in_marker() const {
    if (!marker_) return;
    (void)write_device_marker(marker_->file, {*actor_, marker_->reserved});
}

StoreResult<Document> PlannerStore::create_item(Kind kind, const std::vector<FieldChange>& fields) const {
    YAT_TRY_VOID(database_->flush());
    auto driver = database_->driver_mut();
    auto created = YAT_TRY(create_in_transaction(*driver, kind, fields, *actor_, last_write_.get()));
    record_in_marker(*driver);
    return created;
}

StoreResult<Document> PlannerStore::apply_edit(std::string_view id, const std::vector<FieldChange>& changes) const {
    YAT_TRY_VOID(database_->flush());
    auto driver = database_->driver_mut();
    auto edited = YAT_TRY(edit_in_transaction(*driver, id, changes, *actor_, last_write_.get()));
    record_in_marker(*driver);
    return edited;
}

StoreResult<Document> PlannerStore::merge_remote_documents(const Document& remote, std::string_view server,
                                                           std::string_view validator) const {
    YAT_TRY_VOID(database_->flush());
    auto driver = database_->driver_mut();
    auto outcome = YAT_TRY(tavrin::merge_remote_documents(*driver, remote, server, validator));
    if (outcome.new_actor) {
        *actor_ = std::move(*outcome.new_actor);
        // Else the next open would take yet another actor, needlessly.
        record_actor_in_marker();
    }
    return std::move(outcome.document);
}

PlannerStore::BatchMerge PlannerStore::merge_remote_batch(std::span<const RemoteCopy> copies,
                                                          std::string_view server) const {
    BatchMerge result;
    if (copies.empty()) return result;
    if (auto flushed = database_->flush(); !flushed) {
        result.failure = std::move(flushed).error();
        return result;
    }
    auto driver = database_->driver_mut();
    auto batch = tavrin::merge_remote_batch(*driver, copies, server);
    std::vector<MergeOutcome> outcomes;
    if (batch) {
        outcomes = std::move(*batch);
    } else {
        // Rolled back whole: merged alone, the copies before the failing one keep
        // their merge, and the failure is that copy's own.
        for (const RemoteCopy& copy : copies) {
            auto alone = tavrin::merge_remote_documents(*driver, copy.document, server, copy.validator);
            if (!alone) {
                result.failure = std::move(alone).error();
                break;
            }
            outcomes.push_back(std::move(*alone));
        }
    }
    bool rotated = false;
    for (MergeOutcome& outcome : outcomes) {
        if (outcome.new_actor) {
            *actor_ = std::move(*outcome.new_actor);
            rotated = true;
        }
        result.stored.push_back(std::move(outcome.document));
    }
    // Else the next open would take yet another actor, needlessly.
    if (rotated) record_actor_in_marker();
    return result;
}

StoreResult<> PlannerStore::set_server(std::string_view url, std::optional<std::string_view> username) const {
    YAT_TRY_VOID(database_->flush());
    auto driver = database_->driver_mut();
    return tavrin::set_server(*driver, url, username);
}

StoreResult<std::optional<Document>> PlannerStore::read_document(std::string_view id) const {
    YAT_TRY_VOID(database_->flush());
    auto driver = database_->driver_mut();
    return tavrin::read_document(*driver, id);
}

}  // namespace tavrin
