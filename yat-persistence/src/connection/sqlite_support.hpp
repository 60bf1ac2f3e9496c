// Small pieces shared by the connection's files: SQLite's error text, binding
// parameters, reading rows, the trace context and the `yat_fold` function.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "yat/persistence/driver.hpp"
#include "yat/persistence/store_options.hpp"

namespace yat::persistence {

// SQLite's message for the failing call, or its description of the result code
// when it gives none. Read it before anything else touches the connection.
std::string sqlite_error_text(sqlite3* db, int code);

// "{} in `{}`": the frame of statement failures.
StoreError statement_error(std::string_view text, std::string_view sql);

// Binds the values positionally; the error text when the count does not match or
// a bind fails. Texts and blobs are bound where they lie, not copied (a note's
// whole text is written at each save): `params` must outlive the statement's
// steps, and the bindings be cleared before it is stepped for anyone else.
std::optional<std::string> bind_params(sqlite3* db, sqlite3_stmt* statement, const Params& params);

// Every column of the current row, in order.
void read_row(sqlite3_stmt* statement, std::vector<SqlValue>& out);
// The stepped row's texts in place, none for a column of another type; an invalid
// text is read as its lossy form, kept in `mended` until the next row.
void read_row_texts(sqlite3_stmt* statement, std::vector<std::optional<std::string_view>>& out,
                    std::vector<std::string>& mended);

struct TraceContext {
    StatementLogger logger;
    sqlite3_stmt* last_statement = nullptr;
    int last_vm_steps = -1;
};

// The statement-start trace callback (SQLITE_TRACE_STMT); the context is a TraceContext.
int trace_statement(unsigned event, void* context, void* statement, void* text);

// Registers `yat_fold(text)`: the lower-cased text, NULL for anything that is not TEXT.
int register_yat_fold(sqlite3* db);

}  // namespace yat::persistence
