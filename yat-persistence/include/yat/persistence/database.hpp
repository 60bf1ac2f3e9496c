// `Database`: the model store's handle on one SQLite database.
//
// Opened once with `Database::open` and shared (`std::shared_ptr`); the last
// strong reference closes it (there is no explicit close). It owns the one
// `Driver`, lent out by `driver_mut()` to one user at a time: taking it while it
// is lent, also from inside a query callback, is a Panic. Everything here belongs
// to the thread that opened the database (the UI thread).
//
//     auto db = YAT_TRY(Database::open(YAT_TRY(StoreOptions::app_data("tavrin-v1.sqlite"))));
//     YAT_TRY_VOID(db->flush());            // model edits first, then raw SQL
//     auto driver = db->driver_mut();
//     YAT_TRY_VOID(driver->execute_batch("BEGIN IMMEDIATE"));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/persistence/driver.hpp"
#include "yat/persistence/migrations.hpp"
#include "yat/persistence/pending_edits.hpp"
#include "yat/persistence/store_options.hpp"

namespace yat::persistence {

class TableRegistration;
class CommitHook;
struct HasManyRelation;
struct LinkRelation;
struct RelationDeclaration;

// One statement a flush ran, with its parameters.
struct Statement {
    std::string sql;
    Params params;
};

// Exclusive use of the database's driver until the lease is released.
class DriverLease {
public:
    using Guard = Guarded<std::unique_ptr<Driver>>::WriteGuard;
    explicit DriverLease(Guard guard) : guard_(std::move(guard)) {}

    Driver& operator*() const { return **guard_; }
    Driver* operator->() const { return guard_->get(); }

private:
    Guard guard_;
};

class Database {
    struct PassKey {};

public:
    using RegistrationStep = std::move_only_function<StoreResult<>(Database&)>;
    // Model tables and relations arrive as one-shot steps run at open: every step
    // of `tables` in order, then every step of `relations`, so a relation finds
    // every table registered.
    struct ModelDeclarations {
        std::vector<RegistrationStep> tables;
        std::vector<RegistrationStep> relations;
    };

    [[nodiscard]] static StoreResult<std::shared_ptr<Database>> open(StoreOptions options,
                                                                     ModelDeclarations declarations = {},
                                                                     std::vector<MigrationStage> stages = {});

    Database(PassKey, std::unique_ptr<Driver> driver, bool file_backed);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    [[nodiscard]] DriverLease driver_mut(std::source_location where = std::source_location::current());

    // Writes pending model edits in one transaction; nothing runs when none are pending.
    [[nodiscard]] StoreResult<> flush();
    // The same, answering the statements it ran.
    [[nodiscard]] StoreResult<std::vector<Statement>> flush_changes();

    // Re-reads committed rows of the named tables (all when none) after a change
    // made outside the store. Refused with Deny while model edits are pending.
    [[nodiscard]] StoreResult<> refresh(std::optional<std::vector<std::string>> tables = std::nullopt);

    // Model declarations (from registration steps).
    void add_table(std::unique_ptr<TableRegistration> registration);
    void declare_relation(RelationDeclaration declaration);
    void add_has_many(std::shared_ptr<HasManyRelation> relation);
    void add_link(std::shared_ptr<LinkRelation> relation);

    // An observer of the store's write transactions; none removes it.
    void set_commit_hook(std::unique_ptr<CommitHook> hook);
    // While alive, flushes write inside the caller's own open transaction: no
    // BEGIN or COMMIT of their own and no hook calls.
    class CallerTransaction {
    public:
        explicit CallerTransaction(Database& database);
        ~CallerTransaction();
        CallerTransaction(const CallerTransaction&) = delete;
        CallerTransaction& operator=(const CallerTransaction&) = delete;

    private:
        Database& database_;
    };
    // Puts a decorator around the driver (tests inject failures this way).
    void wrap_driver(std::move_only_function<std::unique_ptr<Driver>(std::unique_ptr<Driver>)> wrap);
    // Whether the end-of-turn hook flushes (on after open).
    void set_auto_flush(bool on) noexcept;
    // Records kept in memory per model before a trim (all ones: no limit).
    void set_record_cache_limit(std::uint64_t limit) noexcept;
    void attach_schema(std::string name);
    // For connections without `yat_fold`: case-insensitive queries are then
    // decided in memory.
    void set_fold_available(bool available) noexcept;
    // A lazy column's cached text, when the cache holds it.
    std::shared_ptr<const std::string> cached_value(ModelId model, KeyId record, const std::string& column);

    bool file_backed() const noexcept;
    // The text of the last failure that had no caller to report to, "{kind}: {message}";
    // none after every successful commit and refresh.
    reactive::Signal<std::optional<std::string>> last_error() const;

    // The store's state, shared by the files of this library.
    struct State;
    State& state() noexcept { return *state_; }

private:
    std::unique_ptr<State> state_;
};

// How many databases this thread's registry lists (gone ones are dropped at the
// next registration).
std::size_t registered_store_count();

}  // namespace yat::persistence
