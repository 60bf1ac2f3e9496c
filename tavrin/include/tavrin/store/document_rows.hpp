// Reading and writing one document's row inside a running transaction. None of
// these opens a transaction; the caller's rollback undoes a half-done write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tavrin/model/document.hpp"
#include "yat/persistence/driver.hpp"
#include "yat/persistence/store_error.hpp"

namespace tavrin {

// Column 0 of the last row as text; none without rows; a value that is not text
// fails with Decode "expected TEXT, found {}".
[[nodiscard]] yat::persistence::StoreResult<std::optional<std::string>> query_text(
    yat::persistence::Driver& driver, std::string_view sql, const yat::persistence::Params& params);

// The row callback of `query_text`: keeps column 0, a later row replacing an earlier.
void row_first_value(yat::persistence::SqlValue& slot, const yat::persistence::Row& row);

// The stored document with that id; none when there is no row; "planner.invalid_document"
// when its text does not decode under the id.
[[nodiscard]] yat::persistence::StoreResult<std::optional<Document>> read_document(yat::persistence::Driver& driver,
                                                                                   std::string_view id);

// Stores the document's text and deletes all its receipts.
[[nodiscard]] yat::persistence::StoreResult<> write_document(yat::persistence::Driver& driver,
                                                             const Document& document);

// A StoreError of kind Driver with a "planner." message.
yat::persistence::StoreError planner_error(std::string_view message);

}  // namespace tavrin
