// The `Driver`: the one interface through which the store and its users run SQL.
//
// Values are bound as "?" parameters, never spliced into SQL text. A query's row
// callback runs while the driver is held: it must not reach the driver (or the
// database's `driver_mut`) again. The driver never ends a transaction on its own;
// after a failure between "BEGIN" and "COMMIT" the caller rolls back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/persistence/sql_value.hpp"
#include "yat/persistence/store_error.hpp"

namespace yat::persistence {

// One result row, valid only during the callback it is handed to.
class Row {
public:
    explicit Row(std::span<const SqlValue> values) noexcept : values_(values) {}

    std::size_t len() const noexcept { return values_.size(); }
    bool is_empty() const noexcept { return values_.empty(); }
    // A copy of the value; Null past the end.
    SqlValue get(std::size_t index) const { return index < values_.size() ? values_[index] : SqlValue(); }
    // All values, in column order, without copying.
    std::span<const SqlValue> values() const noexcept { return values_; }

private:
    std::span<const SqlValue> values_;
};

using Params = std::vector<SqlValue>;
using RowCallback = std::function<void(const Row&)>;
using ColumnsRowCallback = std::function<void(const std::vector<std::string>& columns, const Row&)>;
// A row's columns as texts read in place, valid only during the callback; a column
// that is not TEXT is none. A text is what `query` would hand: invalid UTF-8 comes
// in its lossy form.
using TextsRowCallback = std::function<void(std::span<const std::optional<std::string_view>> texts)>;

class Driver {
public:
    virtual ~Driver() = default;

    // One statement that returns no rows; the number of rows it changed.
    [[nodiscard]] virtual StoreResult<std::uint64_t> execute(std::string_view sql, const Params& params) = 0;
    // Calls `on_row` for every result row, in SQLite's order.
    [[nodiscard]] virtual StoreResult<> query(std::string_view sql, const Params& params, const RowCallback& on_row) = 0;
    // As query, for rows read for their texts alone: a large read copies no text
    // on the driver's side. By default through `query`.
    [[nodiscard]] virtual StoreResult<> query_texts(std::string_view sql, const Params& params,
                                                    const TextsRowCallback& on_row);
    // Deferred transactions; other forms ("BEGIN IMMEDIATE") go through execute_batch.
    [[nodiscard]] virtual StoreResult<> begin();
    [[nodiscard]] virtual StoreResult<> commit();
    [[nodiscard]] virtual StoreResult<> rollback();
    // Any number of statements; rows of row-returning statements are not read.
    [[nodiscard]] virtual StoreResult<> execute_batch(std::string_view sql) = 0;
    // As query, with the column names handed to every call.
    [[nodiscard]] virtual StoreResult<> query_with_columns(std::string_view sql, const Params& params,
                                                           const ColumnsRowCallback& on_row) = 0;
};

}  // namespace yat::persistence
