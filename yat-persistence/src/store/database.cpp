#include "yat/persistence/database.hpp"

#include "database_state.hpp"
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
    (void)change;
}

void subscribe_to_models(const std::shared_ptr<Database>& database) {
    const auto id = model::next_listener_id();
    std::weak_ptr<Database> weak = database;
    model::subscribe(id, std::make_shared<const model::ChangeListener>(
                             [weak](const model::Change& change) { store_change_listener(weak, change); }));
    database->state().listener_id = id;
}

}  // namespace

Database::Database(PassKey, std::unique_ptr<Driver> driver, bool file_backed)
    : state_(std::make_unique<State>(std::move(driver), file_backed)) {}

Database::~Database() {
    // Unsubscribe first, then close the connection, then the rest of the state.
    if (state_->listener_id) model::unsubscribe(*state_->listener_id);
    state_->driver.write()->reset();
    state_.reset();
}

StoreResult<std::shared_ptr<Database>> Database::open(StoreOptions options, ModelDeclarations declarations,
                                                      std::vector<MigrationStage> stages) {
    const bool file_backed = options.path.has_value();
    std::unique_ptr<Driver> driver = YAT_TRY(open_connection(std::move(options)));
    auto database = std::make_shared<Database>(PassKey{}, std::move(driver), file_backed);

    YAT_TRY_VOID(ensure_schema_table(*database));
    YAT_TRY_VOID(run_migrations(*database, std::move(stages)));
    for (auto* steps : {&declarations.tables, &declarations.relations})
        for (auto& step : *steps) YAT_TRY_VOID(std::move(step)(*database));

    register_store(database);
    subscribe_to_models(database);
    if (file_backed) database->state().data_version = YAT_TRY(read_data_version(*database));
    return database;
}

DriverLease Database::driver_mut(std::source_location where) { return DriverLease(state_->driver.write(where)); }

bool Database::file_backed() const noexcept { return state_->file_backed; }

std::optional<std::string> Database::last_error() const { return state_->last_error; }

StoreResult<> Database::flush() {
    YAT_TRY_VOID(flush_changes());
    return {};
}

StoreResult<std::vector<Statement>> Database::flush_changes() {
    auto& state = *state_;
    if (state.flushing) return std::vector<Statement>{};
    {
        auto pending = state.pending.write();
        if (pending->empty()) return std::vector<Statement>{};
    }
    return std::vector<Statement>{};
}

StoreResult<std::optional<std::int64_t>> read_data_version(Database& database) {
    std::optional<std::int64_t> version;
    YAT_TRY_VOID(database.driver_mut()->query("PRAGMA data_version", {}, [&](const Row& row) {
        const SqlValue value = row.get(0);
        if (auto* number = value.as_int()) version = *number;
    }));
    return version;
}

}  // namespace yat::persistence
