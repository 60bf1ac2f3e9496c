/*
 * Keeps the results of live queries current and tells their readers when something changed. A
 * model change passes through mark_live_queries, which only sets flags; refresh_after_statements
 * later reruns the flagged queries. Each rerun goes through refresh_live_query, which compiles or
 * takes the SQL, compares the outcome with the stored one and raises the revision signal only on a
 * difference. List queries also gather edits in pending_diff until take_diff collects them. The
 * database state holds the queries weakly, so a query lives only as long as its owners keep it.
 */
#include "yat/persistence/live_query.hpp"

#include <algorithm>

#include "store/database_state.hpp"
#include "store/refresh.hpp"
#include "store_container.hpp"
#include "yat/persistence/model_tables.hpp"
#include "yat/persistence/table_registration.hpp"

namespace yat::persistence {

namespace {

// The row of a partial statement as the evaluator reads it.
class PartialRow final : public RowAccess {
public:
    // Borrows the values and the column names, so it must not outlive the row callback that builds
    // it.
    PartialRow(KeyId key, std::span<const SqlValue> values, const std::vector<std::string>& columns)
        : key_(key), values_(values), columns_(columns) {}
    KeyId key() const override { return key_; }
    const SqlValue* column_value(std::string_view column) const override {
        // The statement selects the key first, so the column at index i sits in values_[i + 1]. A
        // null pointer means the column was not selected or the row is too short.
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i] == column) return i + 1 < values_.size() ? &values_[i + 1] : nullptr;
        return nullptr;
    }

private:
    KeyId key_;
    std::span<const SqlValue> values_;
    const std::vector<std::string>& columns_;
};

StoreError unsupported(const UnsupportedPredicate& error) {
    return StoreError{unsupported_predicate_error(error), ErrorKind::Unsupported};
}

// A typed query over a table in a schema that is not attached answers nothing.
bool skipped(Database& database, const LiveQuery& query) {
    auto* typed = std::get_if<TypedSource>(&query.source());
    if (!typed) return false;
    auto& state = database.state();
    auto registrations = state.registrations.read();
    for (const auto& [id, registration] : *registrations) {
        const auto& info = registration->info();
        if (info.name != typed->model) continue;
        // These schemas need no attaching, so the query runs as usual.
        if (!info.schema || *info.schema == "main" || *info.schema == "temp") return false;
        auto attached = state.attached_schemas.read();
        return std::find(attached->begin(), attached->end(), *info.schema) == attached->end();
    }
    // A model without a registration is not skipped; the run goes on and compilation reports that
    // it has no key column.
    return false;
}

// Keys of the rows of a partial statement that the whole predicate accepts.
StoreResult<std::vector<KeyId>> matching_keys(Database& database, const PartialQuery& partial, const Predicate& predicate) {
    // Runs the superset statement from compile_filter and applies the complete predicate again to
    // each row, folded parts included. Keys keep the order of the statement, and rows without a
    // usable key are dropped.
    std::vector<KeyId> keys;
    auto driver = database.driver_mut();
    YAT_TRY_VOID(driver->query(partial.sql, partial.params, [&](const Row& row) {
        if (row.is_empty()) return;
        auto key = value_to_key(row.values()[0]);
        if (!key) return;
        // Only a definite True is accepted, so a comparison that cannot be decided leaves the row
        // out, as a WHERE clause does.
        if (evaluate_predicate(predicate, PartialRow(*key, row.values(), partial.columns)) == Truth::True)
            keys.push_back(*key);
    }));
    return keys;
}

// Counts in SQL when the predicate compiles. When it needs case folding that SQL cannot do here,
// it counts the keys that pass in memory instead. A raw source is counted by the length of its key
// list.
StoreResult<std::uint64_t> run_count(Database& database, LiveQuery& query) {
    if (auto* raw = std::get_if<RawSource>(&query.source())) {
        auto keys = YAT_TRY(key_list_query(database, raw->sql, raw->params));
        return keys.size();
    }
    const auto& typed = std::get<TypedSource>(query.source());
    // A copy, so the state is not held while the SQL is compiled and run.
    const Query q = *query.state.read()->query;
    auto container = build_container(database);
    std::int64_t count = 0;
    auto compiled = compile_count(typed.model, q, *container);
    if (compiled) {
        count = YAT_TRY(count_query(*database.driver_mut(), compiled->sql, compiled->params));
    } else if (compiled.error().kind == UnsupportedKind::FoldRequired) {
        auto partial = compile_filter(typed.model, q, *container);
        if (!partial) return std::unexpected(unsupported(partial.error()));
        count = static_cast<std::int64_t>(YAT_TRY(matching_keys(database, *partial, q.predicate)).size());
    } else {
        return std::unexpected(unsupported(compiled.error()));
    }
    // The limit is applied here because compile_count does not put it in the statement: 25 matches
    // with a limit of 10 give 10.
    std::uint64_t clamped = count < 0 ? 0 : static_cast<std::uint64_t>(count);
    if (q.limit) clamped = std::min(clamped, *q.limit);
    return clamped;
}

// Takes the same two routes as run_count, but returns the keys in query order. Any compile error
// other than FoldRequired ends the run as unsupported.
StoreResult<std::vector<KeyId>> run_keys(Database& database, LiveQuery& query) {
    if (auto* raw = std::get_if<RawSource>(&query.source())) return key_list_query(database, raw->sql, raw->params);
    const auto& typed = std::get<TypedSource>(query.source());
    const Query q = *query.state.read()->query;
    auto container = build_container(database);
    auto compiled = compile_select(typed.model, q, *container);
    if (compiled) return key_list_query(database, compiled->sql, compiled->params);
    if (compiled.error().kind != UnsupportedKind::FoldRequired) return std::unexpected(unsupported(compiled.error()));
    auto partial = compile_filter(typed.model, q, *container);
    if (!partial) return std::unexpected(unsupported(partial.error()));
    auto keys = YAT_TRY(matching_keys(database, *partial, q.predicate));
    // The partial statement carries no LIMIT, since rows rejected in memory would use it up.
    // Cutting after the filter gives the first matches in order.
    if (q.limit && keys.size() > *q.limit) keys.resize(static_cast<std::size_t>(*q.limit));
    return keys;
}

void raise_revision(LiveQuery& query) { query.revision_.update([](std::uint64_t& n) { ++n; }); }

// Reruns one query and publishes the outcome. A failure sets the error and keeps the last good
// result without raising the revision; a success clears the error first, even if the result is the
// same.
void refresh_live_query(Database& database, LiveQuery& query) {
    if (query.shape() == LiveShape::Count) {
        auto count = skipped(database, query) ? StoreResult<std::uint64_t>(0) : run_count(database, query);
        if (!count) {
            publish_last_error(database, count.error().display());
            query.error_.set(count.error());
            return;
        }
        query.error_.set(std::nullopt);
        // An equal count wakes no reader of the revision.
        if (*count != query.last_count_) {
            query.last_count_ = *count;
            raise_revision(query);
        }
        return;
    }
    auto keys = skipped(database, query) ? StoreResult<std::vector<KeyId>>(std::vector<KeyId>{}) : run_keys(database, query);
    if (!keys) {
        publish_last_error(database, keys.error().display());
        query.error_.set(keys.error());
        return;  // the stored list stays: nothing changed
    }
    query.error_.set(std::nullopt);
    // The lambda limits write access to the state to the comparison, so it is over before
    // pending_diff is opened and the revision raised.
    KeyDiff diff = [&] {
        auto state = query.state.write();
        return diff_keys(state->keys, std::move(*keys));
    }();
    if (std::holds_alternative<KeysUnchanged>(diff)) return;
    {
        // Merges this diff with edits not yet taken. Later edits are appended, because their
        // indexes refer to the list as the earlier ones leave it. A pending reset matches neither
        // branch below and stays a reset, as a reader who must reload gains nothing from single
        // edits.
        auto pending = query.pending_diff.write();
        if (std::holds_alternative<KeysReset>(diff)) {
            *pending = KeysReset{};
        } else if (auto* patch = std::get_if<std::vector<DiffOp>>(&*pending)) {
            auto& ops = std::get<std::vector<DiffOp>>(diff);
            patch->insert(patch->end(), ops.begin(), ops.end());
        } else if (std::holds_alternative<NoDiff>(*pending)) {
            *pending = std::move(std::get<std::vector<DiffOp>>(diff));
        }
    }
    // Comes after the merge, so a reader woken by the signal finds the edits already in place.
    raise_revision(query);
}

// Collects owning pointers first, so the callers can refresh without holding the shared list, and
// no query is destroyed in the middle of a loop.
std::vector<std::shared_ptr<LiveQuery>> live_queries(Database& database) {
    std::vector<std::shared_ptr<LiveQuery>> out;
    const auto queries = database.state().live_queries.read();
    for (const auto& weak : *queries)
        if (auto query = weak.lock()) out.push_back(std::move(query));
    return out;
}

bool contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The table a statement writes: the quoted identifier after its verb; for a
// schema-qualified table, the name after the point.
std::optional<std::string> statement_table(std::string_view sql) {
    for (std::string_view prefix : {"INSERT INTO ", "INSERT OR REPLACE INTO ", "UPDATE ", "DELETE FROM "}) {
        if (!sql.starts_with(prefix)) continue;
        std::string_view rest = sql.substr(prefix.size());
        auto first = unquote_ident(rest);
        if (!first) return std::nullopt;
        // Quoting the name again tells how many characters it took up. With "aux"."notes" the
        // first name takes 5, the point is at index 5, and the name after it is returned.
        const std::size_t used = quote_ident(*first).size();
        if (rest.size() > used && rest[used] == '.')
            if (auto second = unquote_ident(rest.substr(used + 1))) return second;
        return first;
    }
    return std::nullopt;
}

}  // namespace

LiveQuery::LiveQuery(LiveSource source, LiveShape shape) : source_(std::move(source)), shape_(shape) {
    revision_ = reactive::create_signal(std::uint64_t{0});
    error_ = reactive::create_signal(std::optional<StoreError>{});
}

// The query joins the shared list before its first run, so changes can mark it from then on. That
// run happens here, so the caller gets a filled query, or one whose error is set.
std::shared_ptr<LiveQuery> LiveQuery::create(Database& database, LiveSource source, LiveShape shape,
                                             std::vector<std::string> watched_columns) {
    auto query = std::make_shared<LiveQuery>(std::move(source), shape);
    {
        auto state = query->state.write();
        // Only a typed source has a query to compile; a raw source brings its own SQL.
        if (auto* typed = std::get_if<TypedSource>(&query->source_)) state->query = typed->query;
        state->watched = std::move(watched_columns);
    }
    database.state().live_queries.write()->push_back(query);
    refresh_live_query(database, *query);
    return query;
}

std::vector<KeyId> LiveQuery::keys() { return state.read()->keys; }

// Hands over the gathered edits and leaves NoDiff, so each edit is delivered once and the next
// refresh starts a new patch.
PendingDiff LiveQuery::take_diff() { return std::exchange(*pending_diff.write(), NoDiff{}); }

// Adds to the columns given at creation; mark_live_queries checks both lists.
void LiveQuery::watch_column(std::string column) { watched_extra.write()->push_back(std::move(column)); }

// Flags the queries a change may affect and runs no SQL. The path holds the model, then the key,
// then the field, so its length tells how precise the change is: one segment concerns the whole
// model, three or more a field.
void mark_live_queries(Database& database, const model::Change& change) {
    const auto& path = change.path;
    const std::size_t n = path.size();
    if (n == 0) return;
    std::vector<std::shared_ptr<LiveQuery>> queries;
    {
        auto list = database.state().live_queries.write();
        // Queries whose owners are gone are dropped from the shared list here.
        std::erase_if(*list, [](const std::weak_ptr<LiveQuery>& q) { return q.expired(); });
        for (const auto& weak : *list) queries.push_back(weak.lock());
    }
    if (queries.empty()) return;
    // A change addressed to all records of a model marks nothing.
    if (n >= 2 && path[1] == model::all_records) return;
    const ModelId model = path[0];
    std::optional<std::string> table, changed_column;
    bool column_known = false;  // a field-level change names a column (possibly one that matches nothing)
    {
        auto registrations = database.state().registrations.read();
        if (auto found = registrations->find(model); found != registrations->end()) {
            const auto& info = found->second->info();
            table = info.name;
            if (n >= 3) {
                column_known = true;
                auto at = std::find(info.field_names.begin(), info.field_names.end(), change.field);
                // field_names and columns run in parallel, so the position of the field gives its
                // column. A field that is not listed leaves changed_column empty.
                if (at != info.field_names.end()) changed_column = info.columns[static_cast<std::size_t>(at - info.field_names.begin())];
            }
        }
    }
    const auto kind = change.kind;
    for (const auto& query : queries) {
        if (query->dirty) continue;
        if (auto* raw = std::get_if<RawSource>(&query->source())) {
            // The columns a raw statement reads are unknown, so a change of whatever kind to a
            // listed table marks it.
            if (table && contains(raw->tables, *table)) query->dirty = true;
            continue;
        }
        const auto& typed = std::get<TypedSource>(query->source());
        bool mark = false;
        if (typed.model_id == model) {
            // Inserts and removals can alter any result over the table, whichever columns are
            // watched.
            if (n == 1 || kind == model::ChangeKind::Inserted || kind == model::ChangeKind::Removed) mark = true;
            else if (kind == model::ChangeKind::Updated) {
                // An update that names no field might touch a watched column, so it marks. One
                // that names a field without a column does not.
                if (!column_known) mark = true;
                else if (changed_column)
                    mark = contains(query->state.read()->watched, *changed_column) ||
                           contains(*query->watched_extra.read(), *changed_column);
            }
        }
        // Joined models can change the result too, so they are checked until one of them marks the
        // query.
        for (const auto& join : typed.joins) {
            if (mark) break;
            if (n == 1) {
                mark = join.related_model == model || (join.link_model && *join.link_model == model);
            } else if (join.link_model && *join.link_model == model) {
                // A changed link row can connect or disconnect records, so the kind of change does
                // not matter.
                mark = true;
            } else if (join.related_model == model) {
                if (kind == model::ChangeKind::Inserted || kind == model::ChangeKind::Removed) mark = true;
                else if (kind == model::ChangeKind::Updated)
                    mark = contains(join.field_labels, change.field) ||
                           (changed_column && contains(join.column_names, *changed_column));
            }
        }
        // refresh_all_live_queries clears only dirty, so dirty_second survives it and brings one
        // more run in refresh_after_statements.
        if (mark) query->dirty = query->dirty_second = true;
    }
}

void refresh_all_live_queries(Database& database) {
    for (const auto& query : live_queries(database)) {
        // Cleared before the run, so a mark set during the refresh is kept for the next round.
        query->dirty = false;
        refresh_live_query(database, *query);
    }
}

// Refreshes the queries that read one of the named tables, directly or through a join. Raw sources
// are matched by name, typed ones by model id, so the names are first turned into ids.
void refresh_live_queries_of_tables(Database& database, const std::vector<std::string>& names) {
    std::vector<ModelId> models;
    {
        auto registrations = database.state().registrations.read();
        for (const auto& [id, registration] : *registrations)
            if (contains(names, registration->info().name)) models.push_back(id);
    }
    auto listed = [&](ModelId id) { return std::find(models.begin(), models.end(), id) != models.end(); };
    for (const auto& query : live_queries(database)) {
        bool refresh = false;
        if (auto* raw = std::get_if<RawSource>(&query->source())) {
            refresh = std::any_of(raw->tables.begin(), raw->tables.end(), [&](const auto& t) { return contains(names, t); });
        } else {
            const auto& typed = std::get<TypedSource>(query->source());
            refresh = listed(typed.model_id) ||
                      std::any_of(typed.joins.begin(), typed.joins.end(), [&](const LiveJoin& join) {
                          return listed(join.related_model) || (join.link_model && listed(*join.link_model));
                      });
        }
        if (!refresh) continue;
        query->dirty = false;
        refresh_live_query(database, *query);
    }
}

// Refreshes every marked query, then looks at the statements for raw queries that no change
// marked. A null or empty statement list limits the work to the marked ones.
void refresh_after_statements(Database& database, const std::vector<Statement>* statements) {
    for (const auto& query : live_queries(database)) {
        const bool marked = query->dirty || query->dirty_second;
        query->dirty = query->dirty_second = false;
        if (marked) {
            refresh_live_query(database, *query);
            continue;
        }
        auto* raw = std::get_if<RawSource>(&query->source());
        // Typed queries depend on marks alone; only raw ones are matched against the statement
        // text.
        if (!raw || !statements || statements->empty()) continue;
        for (const auto& statement : *statements) {
            auto table = statement_table(statement.sql);
            if (table && contains(raw->tables, *table)) {
                refresh_live_query(database, *query);
                // One refresh covers all the statements, so the first match ends the search.
                break;
            }
        }
    }
}

}  // namespace yat::persistence
