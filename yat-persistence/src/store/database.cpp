/*
 * Opens a store, ties it to the model layer and holds the accessors to its shared State. Once open
 * has run the migrations and declaration steps, each model change passes through
 * store_change_listener, which records it as pending, marks live queries and updates relations.
 * The end of a reactive turn then flushes what is pending if auto-flush is on. Callbacks hold weak
 * pointers, so they never keep a store alive.
 */
#include "yat/persistence/database.hpp"

#include "database_state.hpp"
#include "refresh.hpp"
#include "yat/persistence/relations.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"
#include "store_registry.hpp"
#include "yat/base/try.hpp"
#include "yat/model/model_record.hpp"
#include "yat/persistence/sqlite_driver.hpp"
#include "yat/persistence/table_registration.hpp"

namespace yat::persistence {

namespace {

// What the store does with a model change on this thread.
void store_change_listener(const std::weak_ptr<Database>& weak, const model::Change& change) {
    auto database = weak.lock();
    if (!database) return;
    auto& state = database->state();
    // Changes with the origin "database" are not recorded as pending, so they are not queued for
    // writing; live queries and relations still hear of them.
    if (change.origin != std::optional<std::string>("database")) {
        auto registrations = state.registrations.read();
        state.pending.write()->record(change, *registrations);
    }
    mark_live_queries(*database, change);
    // Has to follow the recording above, because relation handlers consult the pending edits:
    // load_linked_keys lays them over the queried rows.
    relations_on_change(*database, change);
}

// At the end of every reactive turn: write what is pending. Errors reach the
// store's last error through the flush itself.
void install_auto_flush(const std::shared_ptr<Database>& database) {
    std::weak_ptr<Database> weak = database;
    // The flag and the pending set are looked at when the turn ends, so switching auto-flush off
    // during a turn already holds for that turn.
    reactive::on_turn_end([weak] {
        auto store = weak.lock();
        if (!store || !store->state().auto_flush) return;
        if (store->state().pending.read()->empty()) return;
        (void)store->flush();
    });
}

// The id is kept in the state because the destructor needs it to unsubscribe.
void subscribe_to_models(const std::shared_ptr<Database>& database) {
    const auto id = model::next_listener_id();
    std::weak_ptr<Database> weak = database;
    model::subscribe(id, std::make_shared<const model::ChangeListener>(
                             [weak](const model::Change& change) { store_change_listener(weak, change); }));
    database->state().listener_id = id;
}

}  // namespace

Database::Database(PassKey, std::unique_ptr<Driver> driver, bool file_backed)
    : state_(std::make_unique<State>(std::move(driver), file_backed)) {
    // The store outlives the scopes of whoever opens it.
    state_->last_error = reactive::create_signal_under(reactive::root_scope(), std::optional<std::string>{});
}

Database::~Database() {
    // Unsubscribe first, then close the connection, then the rest of the state.
    if (state_->listener_id) model::unsubscribe(*state_->listener_id);
    state_->driver.write()->reset();
    state_.reset();
}

StoreResult<std::shared_ptr<Database>> Database::open(StoreOptions options, ModelDeclarations declarations,
                                                      std::vector<MigrationStage> stages) {
    // Must be read before options is moved into open_connection.
    const bool file_backed = options.path.has_value();
    std::unique_ptr<Driver> driver = YAT_TRY(open_connection(std::move(options)));
    auto database = std::make_shared<Database>(PassKey{}, std::move(driver), file_backed);

    // The migrations read their version from this table, so it has to exist first.
    YAT_TRY_VOID(ensure_schema_table(*database));
    YAT_TRY_VOID(run_migrations(*database, std::move(stages)));
    // All table steps run before the relation steps, each group in the order given. The first
    // failure ends open before the store is registered or listens to any change.
    for (auto* steps : {&declarations.tables, &declarations.relations})
        for (auto& step : *steps) YAT_TRY_VOID(std::move(step)(*database));

    register_store(database);
    subscribe_to_models(database);
    install_auto_flush(database);
    // Stays unset for a store without a path.
    if (file_backed) database->state().data_version = YAT_TRY(read_data_version(*database));
    return database;
}

// The lease wraps the write guard on the driver, so the connection stays claimed for as long as
// the lease lives. Calls in this code use it as a temporary, which frees it at the end of the
// statement.
DriverLease Database::driver_mut(std::source_location where) { return DriverLease(state_->driver.write(where)); }

bool Database::file_backed() const noexcept { return state_->file_backed; }

reactive::Signal<std::optional<std::string>> Database::last_error() const { return state_->last_error; }

void publish_last_error(Database& database, std::optional<std::string> text) {
    auto& signal = database.state().last_error;
    if (text) signal.set(std::move(text));
    else signal.set_if_changed(std::nullopt);
}

StoreResult<> Database::flush() {
    YAT_TRY_VOID(flush_changes());
    return {};
}

// SQLite changes this number when another connection commits, not for commits made on this one. An
// empty optional means no integer came back; a failed query is returned as an error instead.
StoreResult<std::optional<std::int64_t>> read_data_version(Database& database) {
    std::optional<std::int64_t> version;
    YAT_TRY_VOID(database.driver_mut()->query("PRAGMA data_version", {}, [&](const Row& row) {
        const SqlValue value = row.get(0);
        if (auto* number = value.as_int()) version = *number;
    }));
    return version;
}

}  // namespace yat::persistence

namespace yat::persistence {

StoreResult<> Database::refresh(std::optional<std::vector<std::string>> tables) {
    return refresh_committed(*this, tables);
}

// The model id is taken before the registration is moved away. A second registration for the same
// model replaces the first.
void Database::add_table(std::unique_ptr<TableRegistration> registration) {
    const ModelId model = registration->info().model_id;
    (*state_->registrations.write())[model] = std::move(registration);
}

void Database::declare_relation(RelationDeclaration declaration) {
    state_->relation_declarations.write()->push_back(std::move(declaration));
}

void Database::add_has_many(std::shared_ptr<HasManyRelation> relation) {
    state_->has_many.write()->push_back(std::move(relation));
}

void Database::add_link(std::shared_ptr<LinkRelation> relation) { state_->links.write()->push_back(std::move(relation)); }

void Database::set_commit_hook(std::unique_ptr<CommitHook> hook) { *state_->commit_hook.write() = std::move(hook); }

// Marks the state as being in a transaction for the lifetime of this object. It issues no BEGIN or
// COMMIT itself, and the destructor clears the mark even when an exception unwinds the scope.
Database::CallerTransaction::CallerTransaction(Database& database) : database_(database) {
    database_.state().in_transaction = true;
}
Database::CallerTransaction::~CallerTransaction() { database_.state().in_transaction = false; }

// The callback receives ownership of the current driver, and whatever it returns becomes the new
// one. It runs while the driver's write guard is held, so it must not call driver_mut itself.
void Database::wrap_driver(std::move_only_function<std::unique_ptr<Driver>(std::unique_ptr<Driver>)> wrap) {
    auto driver = state_->driver.write();
    *driver = wrap(std::move(*driver));
}

void Database::set_auto_flush(bool on) noexcept { state_->auto_flush = on; }
void Database::set_record_cache_limit(std::uint64_t limit) noexcept { state_->record_cache_limit = limit; }
void Database::attach_schema(std::string name) { state_->attached_schemas.write()->push_back(std::move(name)); }
void Database::set_fold_available(bool available) noexcept { state_->fold_available = available; }

// The shared pointer lets the caller keep the text after the read guard on the cache is gone.
std::shared_ptr<const std::string> Database::cached_value(ModelId model, KeyId record, const std::string& column) {
    return state_->value_cache.read()->get({model, record, column});
}

}  // namespace yat::persistence
