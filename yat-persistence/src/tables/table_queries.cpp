/*
 * Runs small queries whose rows shrink to keys, one number or a count. Some return the driver's
 * error to the caller; the others publish it as the database's last error and answer an empty
 * result.
 */
#include <fmt/format.h>

#include "store/database_state.hpp"
#include "yat/persistence/model_tables.hpp"

namespace yat::persistence {

StoreResult<std::vector<KeyId>> key_list_query(Database& database, std::string_view sql, const Params& params) {
    std::vector<KeyId> keys;
    auto driver = database.driver_mut();
    auto done = driver->query(sql, params, [&](const Row& row) {
        if (row.is_empty()) return;
        if (auto key = value_to_key(row.values()[0])) keys.push_back(*key);  // non-keys are skipped
    });
    if (!done) return std::unexpected(std::move(done).error());
    return keys;
}

std::vector<KeyId> key_list_query_logged(Database& database, std::string_view sql, const Params& params) {
    auto keys = key_list_query(database, sql, params);
    if (keys) return std::move(*keys);
    publish_last_error(database, keys.error().display());
    return {};
}

std::optional<double> single_real_query(Database& database, std::string_view sql, const Params& params) {
    std::optional<double> result;
    StoreResult<> done;
    {
        // This block ends before publish_last_error() runs, so the local driver handle is already
        // gone when the database is used again.
        auto driver = database.driver_mut();
        done = driver->query(sql, params, [&](const Row& row) {
            const SqlValue value = row.get(0);
            // The last row decides, and a last value that is neither real nor integer clears an
            // earlier number.
            if (auto* real = value.as_real()) result = *real;
            else if (auto* number = value.as_int()) result = static_cast<double>(*number);
            else result.reset();
        });
    }
    if (done) return result;
    publish_last_error(database, done.error().display());
    return std::nullopt;
}

StoreResult<std::int64_t> count_query(Driver& driver, std::string_view sql, const Params& params) {
    // A query without rows counts as 0; a driver failure returns through the macro, a non-integer
    // value through count itself.
    StoreResult<std::int64_t> count = 0;
    YAT_TRY_VOID(driver.query(sql, params, [&](const Row& row) {
        const SqlValue value = row.get(0);
        if (auto* number = value.as_int()) count = *number;
        else count = store_error(ErrorKind::Decode, fmt::format("expected INTEGER, found {}", debug_form(value)));
    }));
    return count;
}

}  // namespace yat::persistence
