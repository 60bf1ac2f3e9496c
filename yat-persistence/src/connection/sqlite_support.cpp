/*
 * Turns SQLite's C interface into the values, texts and errors the rest of the connection code
 * works with. Parameters go in through bind_params and rows come out through one of two readers,
 * an owning one and one that hands out views into SQLite's own memory. A trace callback passes
 * each starting statement to a logger, using a TraceContext to remember the previous start. The
 * yat_fold SQL function lowers text inside the database with the same lower_case that the query
 * code applies to its needles. Code that SQLite calls back keeps C++ exceptions from crossing into
 * it.
 */
#include "sqlite_support.hpp"

#include <fmt/format.h>

#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/text_case.hpp"
#include "yat/base/utf8.hpp"

namespace yat::persistence {

// Works without a connection too: with a null db, or an empty message, the text is derived from
// the code alone.
std::string sqlite_error_text(sqlite3* db, int code) {
    const char* message = db ? sqlite3_errmsg(db) : nullptr;
    if (message && *message) return message;
    return sqlite3_errstr(code);
}

StoreError statement_error(std::string_view text, std::string_view sql) {
    return StoreError{fmt::format("{} in `{}`", text, sql), ErrorKind::Driver};
}

std::optional<std::string> bind_params(sqlite3* db, sqlite3_stmt* statement, const Params& params) {
    // This is the highest parameter index, not the number of question marks: a statement whose
    // only parameter is ?5 needs five values.
    const int needed = sqlite3_bind_parameter_count(statement);
    // With two parameters and five values the text says "Got 3, needed 2"; with one value it says
    // "Got 1, needed 2".
    if (params.size() != static_cast<std::size_t>(needed)) {
        // More values than parameters reports the first one too many.
        const std::size_t got = params.size() > static_cast<std::size_t>(needed) ? needed + 1 : params.size();
        return fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", got, needed);
    }
    // SQLite numbers parameters from 1 and the list from 0, hence i + 1 in each bind. When a bind
    // fails, the earlier ones stay in place on the statement.
    for (int i = 0; i < needed; ++i) {
        const SqlValue& value = params[static_cast<std::size_t>(i)];
        int rc = SQLITE_OK;
        switch (value.tag()) {
            case SqlTag::Null: rc = sqlite3_bind_null(statement, i + 1); break;
            case SqlTag::Int: rc = sqlite3_bind_int64(statement, i + 1, *value.as_int()); break;
            case SqlTag::Real: rc = sqlite3_bind_double(statement, i + 1, *value.as_real()); break;
            case SqlTag::Text: {
                // Has to be a reference into params: SQLITE_STATIC makes SQLite keep the pointer,
                // and a local copy would be gone before the statement is stepped.
                const auto& text = *value.as_text();
                rc = sqlite3_bind_text64(statement, i + 1, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
                break;
            }
            case SqlTag::Blob: {
                const auto& bytes = *value.as_blob();
                // A null pointer would bind NULL: an empty blob is a zero-length blob.
                rc = bytes.empty() ? sqlite3_bind_zeroblob(statement, i + 1, 0)
                                   : sqlite3_bind_blob64(statement, i + 1, bytes.data(), bytes.size(),
                                                         SQLITE_STATIC);
                break;
            }
        }
        if (rc != SQLITE_OK) return sqlite_error_text(db, rc);
    }
    return std::nullopt;
}

void read_row(sqlite3_stmt* statement, std::vector<SqlValue>& out) {
    out.clear();
    const int columns = sqlite3_column_count(statement);
    out.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        // The type is asked before the value is fetched, because a fetch that converts the value
        // leaves the reported type undefined.
        switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER: out.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(statement, i))); break;
            case SQLITE_FLOAT: out.emplace_back(sqlite3_column_double(statement, i)); break;
            case SQLITE_TEXT: {
                // Text first, then its size: the byte count refers to the UTF-8 form that the
                // first call produced.
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, i));
                out.emplace_back(decode_utf8_lossy(std::string_view(text ? text : "", size)));
                break;
            }
            case SQLITE_BLOB: {
                auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, i));
                auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, i));
                // Copies the bytes, since SQLite's buffer lasts only until the next step. A
                // zero-length blob arrives as a null pointer with size 0 and gives an empty Blob.
                out.emplace_back(Blob(bytes, bytes + size));
                break;
            }
            default: out.emplace_back(); break;
        }
    }
}

// Valid texts are views into SQLite's buffers, so they end with the next step, reset or finalize
// of the statement. An empty text gives a view of length 0, whereas NULL gives no view at all.
void read_row_texts(sqlite3_stmt* statement, std::vector<std::optional<std::string_view>>& out,
                    std::vector<std::string>& mended) {
    out.clear();
    mended.clear();
    const int columns = sqlite3_column_count(statement);
    // Room for every column at once: a text mended later must not move the earlier ones.
    mended.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        if (sqlite3_column_type(statement, i) != SQLITE_TEXT) {
            out.emplace_back();
            continue;
        }
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, i));
        const std::string_view bytes(text ? text : "", size);
        if (is_valid_utf8(bytes)) {
            out.emplace_back(bytes);
        } else {
            out.emplace_back(mended.emplace_back(decode_utf8_lossy(bytes)));
        }
    }
}

namespace {

// Logs one line per start, trying three forms in turn: a trigger's comment, the foreign-key
// marker, then the statement with its values filled in. The comment case returns before the trace
// memory is touched, so trigger lines don't disturb the comparison below.
void trace_statement_start(TraceContext& trace, void* p, void* x) {
    auto* statement = static_cast<sqlite3_stmt*>(p);
    const char* text = static_cast<const char*>(x);
    const bool text_usable = text && is_valid_utf8(text);
    // A comment line: what a trigger program reports as it starts.
    if (text_usable && text[0] == '-' && text[1] == '-') {
        trace.logger(text);
        return;
    }
    // The final 0 reads the counters without resetting them; a reset would break the comparison
    // with the remembered step count.
    const int steps = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 0);
    const int runs = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_RUN, 0);
    // A second start of the same statement without progress: a foreign-key action.
    if (runs != 0 && statement == trace.last_statement && steps == trace.last_vm_steps) {
        trace.logger("-- foreign-key action");
        return;
    }
    trace.last_statement = statement;
    trace.last_vm_steps = steps;
    // Expansion can yield null, for instance when memory runs out or the result exceeds SQLite's
    // length limit; the unexpanded text is logged then.
    if (char* expanded = sqlite3_expanded_sql(statement)) {
        if (is_valid_utf8(expanded)) trace.logger(expanded);
        sqlite3_free(expanded);
    } else if (text_usable) {
        trace.logger(text);
    }
}

}  // namespace

int trace_statement(unsigned event, void* context, void* statement, void* text) {
    if (event != SQLITE_TRACE_STMT || !context) return 0;
    // Nothing may unwind through SQLite's C frames: a failing logger is logged.
    if (auto failure = contain([&] { trace_statement_start(*static_cast<TraceContext*>(context), statement, text); }))
        YAT_LOG(error, "yat_persistence::driver", "statement logger failed: {}", *failure);
    return 0;
}

namespace {

void yat_fold(sqlite3_context* context, int, sqlite3_value** arguments) {
    // Numbers and blobs are not coerced to text. The type is read before sqlite3_value_text, which
    // may convert the value.
    if (sqlite3_value_type(arguments[0]) != SQLITE_TEXT) {
        sqlite3_result_null(context);
        return;
    }
    auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    auto size = static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]));
    try {
        std::string folded = lower_case(std::string_view(bytes ? bytes : "", size));
        // SQLITE_TRANSIENT makes SQLite copy the result at once, as folded is destroyed at the end
        // of this block.
        sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& e) {
        // Nothing may unwind through SQLite's C frames.
        sqlite3_result_error(context, e.what(), -1);
    }
}

}  // namespace

// Functions belong to one connection, so each connection that runs folded queries needs this call.
// SQLITE_DETERMINISTIC promises that equal input gives equal output, which lets SQLite reuse
// results.
int register_yat_fold(sqlite3* db) {
    return sqlite3_create_function_v2(db, "yat_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, yat_fold,
                                      nullptr, nullptr, nullptr);
}

}  // namespace yat::persistence
