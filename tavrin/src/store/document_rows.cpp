/*
 * Reads and writes single document rows, passing them through the JSON codec. Nothing here begins
 * a transaction: a write takes two statements, so its caller must hold one for them to take effect
 * together.
 */
#include "tavrin/store/document_rows.hpp"

#include "yat/base/try.hpp"
#include "yat/persistence/sql_value.hpp"

namespace tavrin {

using yat::persistence::Driver;
using yat::persistence::ErrorKind;
using yat::persistence::Params;
using yat::persistence::Row;
using yat::persistence::SqlValue;
using yat::persistence::StoreError;
using yat::persistence::StoreResult;

StoreError planner_error(std::string_view message) { return StoreError{std::string(message), ErrorKind::Driver}; }

void row_first_value(SqlValue& slot, const Row& row) { slot = row.get(0); }

// No row gives none; with several rows the last one stays, since each replaces the value before
// it.
StoreResult<std::optional<std::string>> query_text(Driver& driver, std::string_view sql, const Params& params) {
    std::optional<SqlValue> kept;
    YAT_TRY_VOID(driver.query(sql, params, [&](const Row& row) { row_first_value(kept.emplace(), row); }));
    if (!kept) return std::nullopt;
    return YAT_TRY(yat::persistence::value_into_text(std::move(*kept)));
}

StoreResult<std::optional<Document>> read_document(Driver& driver, std::string_view id) {
    auto text = YAT_TRY(query_text(driver, "SELECT json FROM planner_document WHERE id=?", {SqlValue(id)}));
    if (!text) return std::nullopt;
    auto document = decode_document(id, *text);
    // A row that does not decode is an error rather than none, so a caller cannot take a broken
    // document for a missing one and write over it.
    if (!document) return std::unexpected(planner_error("planner.invalid_document"));
    return document;
}

StoreResult<> write_document(Driver& driver, const Document& document) {
    // A document that encodes is well-formed, every text in it checked as UTF-8
    // on the way: its JSON is not checked again.
    auto text = encode_document(document);
    // Encoded before any statement runs, so a failure here leaves the row and its receipts
    // untouched.
    if (!text) return std::unexpected(planner_error("planner.invalid_document"));
    // A receipt records that the stored row equals a server's copy, so a write drops them for
    // every server; a merge adds its own afterwards.
    YAT_TRY(driver.execute("DELETE FROM planner_receipt WHERE id=?", {SqlValue(document.id)}));
    // Moved in: values in braces are copied, and a long note's JSON with them.
    Params row;
    row.reserve(2);
    row.emplace_back(document.id);
    row.emplace_back(std::move(*text));
    YAT_TRY(driver.execute("INSERT INTO planner_document(id,json) VALUES(?,?)\n"
                           "         ON CONFLICT(id) DO UPDATE SET json=excluded.json",
                           row));
    return {};
}

}  // namespace tavrin
