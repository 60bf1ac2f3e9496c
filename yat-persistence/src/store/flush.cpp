/*
 * Turns a store's pending edits into SQL, runs it inside a transaction and then brings the caches
 * up to date. flush_changes takes the edit record out of the shared state and hands it to
 * commit_pending; build_plan chooses what to write from the values the registrations hold now, and
 * emit cuts that into statements. Whole-table rewrites run first, then upserts and updates, then
 * deletes. With a commit hook installed, a journal of changed rows gathers in the state and goes
 * to the hook just before COMMIT. A failed commit puts the edits back; trimming and queued reloads
 * follow only a successful one.
 */
#include <algorithm>
#include <map>
#include <variant>

#include <fmt/format.h>

#include "connection/execute_plain.hpp"
#include "database_state.hpp"
#include "journal.hpp"
#include "refresh.hpp"
#include "yat/persistence/relations.hpp"
#include "yat/persistence/model_tables.hpp"
#include "yat/persistence/table_registration.hpp"

namespace yat::persistence {

namespace {

constexpr std::size_t max_parameters = 900;
constexpr int max_reload_passes = 16;

// Rows of one table upserted together, cut into statements at emission.
struct UpsertBatch {
    // Borrowed from the registrations map. emit follows it after the read lease has ended, so the
    // registration must outlive the plan.
    const TableRegistration* registration;
    std::vector<Params> rows;
};
// A group of equal single-key UPDATEs or DELETEs, by its index in the list's groups.
struct GroupItem {
    std::size_t group;
};
using PlanItem = std::variant<Statement, UpsertBatch, GroupItem>;

// Items keep the execution order while the groups live beside them; a GroupItem holds an index
// because its group may still gain keys after the item was placed.
struct PlanList {
    std::vector<PlanItem> items;
    UpdateGroups groups;

    void add_group(std::optional<std::string> set, const TableRegistration& registration, std::optional<Params> values,
                   KeyId key) {
        // Only the first key of a group places an item. Later equal edits join it and so run at
        // the first one's position.
        auto [index, started] = groups.add(std::move(set), registration, std::move(values), key);
        if (started) items.push_back(GroupItem{index});
    }
};

struct Plan {
    std::vector<Statement> whole_tables;
    PlanList writes;   // upserts and updates, in first-edit order
    PlanList deletes;  // after every write
    std::vector<ChangeRecord> changes;
};

// The labels of a whole-table edit come first, then the row's own, each once.
std::vector<std::string> origins_of(const PendingEdits& edits, RowId row, const std::vector<std::string>* first) {
    std::vector<std::string> out;
    if (first) out = *first;
    if (auto found = edits.row_origins.find(row); found != edits.row_origins.end())
        for (const auto& label : found->second) add_unique(out, label);
    return out;
}

// Executes nothing. The edit record only says which rows and fields changed; the values are read
// from the registration here, so several edits of one row yield its latest state.
Plan build_plan(const PendingEdits& edits, const Registrations& registrations, bool hooked) {
    Plan plan;
    auto record = [&](const TableRegistration& registration, RowId row, RowChange change,
                      const std::vector<std::string>* table_origins = nullptr) {
        // Without a hook nobody reads the journal, so the key predicate and origins are not built.
        if (!hooked) return;
        plan.changes.push_back(ChangeRecord{registration.key_predicate(row.second).params,
                                            origins_of(edits, row, table_origins), std::move(change),
                                            registration.info().name});
    };

    for (ModelId model : edits.whole_tables) {
        auto found = registrations.find(model);
        if (found == registrations.end()) continue;
        const auto& registration = *found->second;
        const std::vector<std::string>* table_origins = nullptr;
        if (auto origins = edits.table_origins.find(model); origins != edits.table_origins.end())
            table_origins = &origins->second;
        // Each row held for the table becomes its own one-row upsert, journaled as a rewrite.
        for (auto& [key, values] : registration.rows()) {
            plan.whole_tables.push_back({upsert_statement(registration.info(), 1), std::move(values)});
            record(registration, {model, key}, RewriteChange{}, table_origins);
        }
    }

    // Maps a table to the index of its batch in plan.writes.items. The index stays valid because
    // items are only appended. Inserts into A, B and A again give two batches: both A rows at the
    // first A's place, then B.
    std::unordered_map<const TableRegistration*, std::size_t> upsert_batches;
    for (const RowId& row : edits.row_order) {
        const auto [model, key] = row;
        auto edit = edits.row_edits.find(row);
        if (edit == edits.row_edits.end()) continue;
        // The held rows of a table marked whole are already in whole_tables, so its single edits
        // are not planned again.
        if (std::find(edits.whole_tables.begin(), edits.whole_tables.end(), model) != edits.whole_tables.end())
            continue;
        auto found = registrations.find(model);
        if (found == registrations.end()) continue;
        const auto& registration = *found->second;
        const auto& info = registration.info();

        if (std::holds_alternative<UpsertRow>(edit->second)) {
            auto values = registration.row_values(key);
            // A row that is no longer held has no values to write; it gets neither a statement nor
            // a journal record.
            if (!values) continue;
            record(registration, row, UpsertChange{});
            auto batch = upsert_batches.find(&registration);
            if (batch == upsert_batches.end()) {
                upsert_batches.emplace(&registration, plan.writes.items.size());
                plan.writes.items.push_back(UpsertBatch{&registration, {std::move(*values)}});
            } else {
                std::get<UpsertBatch>(plan.writes.items[batch->second]).rows.push_back(std::move(*values));
            }
        } else if (auto* update = std::get_if<UpdateRow>(&edit->second)) {
            auto values = registration.row_values(key);
            if (!values) continue;
            // An update that names no field cannot become a SET list, so the full row is written
            // as an upsert.
            if (update->fields.empty()) {
                plan.writes.items.push_back(Statement{upsert_statement(info, 1), std::move(*values)});
                record(registration, row, RewriteChange{});
                continue;
            }
            std::vector<std::string> assignments;
            Params assigned;
            for (const auto& field : update->fields) {
                auto at = std::find(info.field_names.begin(), info.field_names.end(), field);
                if (at == info.field_names.end()) continue;
                const auto index = static_cast<std::size_t>(at - info.field_names.begin());
                if (index >= values->size()) continue;
                const SqlValue& value = (*values)[index];
                if (info.is_lazy(index) && value.is_null()) continue;  // never overwrite a stored lazy value
                assignments.push_back(fmt::format("{} = ?", quote_ident(info.columns[index])));
                assigned.push_back(value);
            }
            // Unknown fields and null lazy values may have emptied the list. Leaving before
            // record() keeps a row without a statement out of the journal.
            if (assignments.empty()) continue;
            record(registration, row, UpdateChange{declared_fields(info, update->fields)});
            std::string set = fmt::format("{}", fmt::join(assignments, ", "));
            // Setting done to 1 on rows 4, 9 and 12 of a table keyed by id shares one group: SET
            // "done" = ? WHERE "id" IN (?, ?, ?), with the parameters 1, 4, 9, 12. A composite key
            // does not fit this IN form and gets a statement per row.
            if (info.single_key()) {
                plan.writes.add_group(std::move(set), registration, std::move(assigned), key);
            } else {
                auto where = registration.key_predicate(key);
                // The key values go after the assigned ones because the marks of SET come before
                // those of WHERE.
                for (auto& value : where.params) assigned.push_back(std::move(value));
                plan.writes.items.push_back(Statement{
                    fmt::format("UPDATE {} SET {} WHERE {}", table_reference(info), set, where.condition),
                    std::move(assigned)});
            }
        } else {
            // No values are needed here, so a delete is planned even though the registration may
            // have dropped the row.
            record(registration, row, DeleteChange{});
            if (info.single_key()) {
                plan.deletes.add_group(std::nullopt, registration, std::nullopt, key);
            } else {
                auto where = registration.key_predicate(key);
                plan.deletes.items.push_back(Statement{
                    fmt::format("DELETE FROM {} WHERE {}", table_reference(info), where.condition),
                    std::move(where.params)});
            }
        }
    }
    return plan;
}

// Appends the list's statements to out in item order. It moves the values out of the list, so a
// list can be emitted only once.
void emit(PlanList& list, std::vector<Statement>& out) {
    for (auto& item : list.items) {
        if (auto* statement = std::get_if<Statement>(&item)) {
            out.push_back(std::move(*statement));
        } else if (auto* batch = std::get_if<UpsertBatch>(&item)) {
            const auto& info = batch->registration->info();
            // With 7 columns, 900 / 7 gives 128 rows per statement, so 300 rows become statements
            // of 128, 128 and 44. The inner max avoids a division by zero; the outer one keeps the
            // step at one row or more when a table has over 900 columns, or the loop would never
            // advance.
            const std::size_t per_statement = std::max<std::size_t>(1, max_parameters / std::max<std::size_t>(1, info.columns.size()));
            for (std::size_t start = 0; start < batch->rows.size(); start += per_statement) {
                const std::size_t end = std::min(batch->rows.size(), start + per_statement);
                Statement statement{upsert_statement(info, end - start), {}};
                for (std::size_t r = start; r < end; ++r)
                    for (auto& value : batch->rows[r]) statement.params.push_back(std::move(value));
                out.push_back(std::move(statement));
            }
        } else {
            auto& group = list.groups.groups()[std::get<GroupItem>(item).group];
            const auto& info = group.registration->info();
            const std::size_t assigned = group.values ? group.values->size() : 0;
            // The assigned values use up part of the limit: 3 of them leave room for 897 keys.
            // With 900 or more, one key per statement keeps the loop moving.
            const std::size_t per_statement = assigned >= max_parameters ? 1 : max_parameters - assigned;
            const std::string table = table_reference(info);
            const std::string key_column = quote_ident(info.key_columns.front());
            for (std::size_t start = 0; start < group.keys.size(); start += per_statement) {
                const std::size_t end = std::min(group.keys.size(), start + per_statement);
                std::string marks;
                Statement statement;
                // Copied, not moved, since each statement cut from this group binds the same
                // values again.
                if (group.values) statement.params = *group.values;
                for (std::size_t k = start; k < end; ++k) {
                    marks += k == start ? "?" : ", ?";
                    statement.params.push_back(key_to_value(group.keys[k]));
                }
                statement.sql = group.set ? fmt::format("UPDATE {} SET {} WHERE {} IN ({})", table, *group.set, key_column, marks)
                                          : fmt::format("DELETE FROM {} WHERE {} IN ({})", table, key_column, marks);
                out.push_back(std::move(statement));
            }
        }
    }
}

}  // namespace

// The journal's change for a row that is written again in the same transaction.
void merge_change(RowChange& existing, RowChange incoming) {
    // An upsert or delete settles the row's outcome, so it replaces what was recorded: an update
    // followed by a delete is a delete.
    if (std::holds_alternative<UpsertChange>(incoming) || std::holds_alternative<DeleteChange>(incoming)) {
        existing = std::move(incoming);
        return;
    }
    // A row inserted and then updated in one transaction is still an insert to the hook, so the
    // later update or rewrite adds nothing.
    if (std::holds_alternative<UpsertChange>(existing) || std::holds_alternative<DeleteChange>(existing)) return;
    if (auto* fields = std::get_if<UpdateChange>(&incoming)) {
        // Updates of title and then of done become one update naming both.
        if (auto* current = std::get_if<UpdateChange>(&existing))
            for (auto& field : fields->fields) add_unique(current->fields, field);
        return;  // a rewrite stays a rewrite
    }
    existing.emplace<RewriteChange>();  // a rewrite over an update or a rewrite
}

void merge_into_journal(std::vector<ChangeRecord>& journal, std::vector<ChangeRecord> changes) {
    for (auto& change : changes) {
        // A match keeps its place in the journal, so entries stay in the order in which rows were
        // first written.
        auto match = std::find_if(journal.begin(), journal.end(), [&](const ChangeRecord& entry) {
            return entry.table == change.table && values_equal(entry.key, change.key);
        });
        if (match == journal.end()) {
            journal.push_back(std::move(change));
            continue;
        }
        for (auto& origin : change.origins) add_unique(match->origins, origin);
        merge_change(match->change, std::move(change.change));
    }
}

namespace {

using detail::execute_plain;

// Sets a flag for the life of the guard, also when the body fails.
struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

}  // namespace

// Plans and runs the edits and returns the executed statements. It opens, commits and rolls back a
// transaction only when none is open; inside an outer one it just executes, and the outcome is
// left to whoever opened it. The edits are not changed, so the caller can restore them after a
// failure.
StoreResult<std::vector<Statement>> commit_pending(Database& database, const PendingEdits& edits) {
    auto& state = database.state();
    const bool hooked = static_cast<bool>(*state.commit_hook.read());
    Plan plan;
    {
        // The lease ends with this block, before the hook and the driver run.
        auto registrations = state.registrations.read();
        plan = build_plan(edits, *registrations, hooked);
    }
    std::vector<Statement> statements = std::move(plan.whole_tables);
    emit(plan.writes, statements);
    emit(plan.deletes, statements);
    // Edits can plan to nothing, for example when their rows are gone. Then no transaction is
    // opened and the hook is not called.
    if (statements.empty()) return statements;

    auto driver = database.driver_mut();
    const bool own_transaction = !state.in_transaction;
    // Forgets the journal and the hook's request, so that neither leaks from a failed transaction
    // into the next one.
    auto discard = [&] {
        state.journal.write()->clear();
        *state.last_request.write() = RefreshNothing{};
    };
    if (own_transaction) {
        YAT_TRY_VOID(execute_plain(*driver, "BEGIN"));
        if (hooked) {
            discard();
            auto hook = state.commit_hook.read();
            if (auto began = (*hook)->began(*driver, false); !began) {
                (void)driver->execute("ROLLBACK", {});
                return std::unexpected(std::move(began).error());
            }
        }
    }
    // Merged into the shared journal rather than kept local, so that several flushes inside one
    // outer transaction still leave one entry per row.
    merge_into_journal(*state.journal.write(), std::move(plan.changes));
    for (const auto& statement : statements) {
        auto done = driver->execute(statement.sql, statement.params);
        if (done) continue;
        // A failure inside an outer transaction returns without a rollback, since that would also
        // undo work this function did not do.
        if (own_transaction) {
            (void)driver->execute("ROLLBACK", {});
            discard();
        }
        return std::unexpected(std::move(done).error());
    }
    if (own_transaction) {
        StoreResult<> committed;
        if (hooked) {
            // Moved out in its own statement, so the write borrow of the journal has ended when
            // the hook runs.
            auto journal = std::exchange(*state.journal.write(), {});
            auto hook = state.commit_hook.read();
            // Asked while the transaction is still open: an error from the hook skips COMMIT and
            // takes the rollback path below. Its request is stored for post_commit_check.
            auto request = (*hook)->will_commit(*driver, false, std::move(journal));
            if (request) *state.last_request.write() = std::move(*request);
            else committed = std::unexpected(std::move(request).error());
        }
        if (committed) committed = execute_plain(*driver, "COMMIT");
        if (!committed) {
            (void)driver->execute("ROLLBACK", {});
            discard();
            return std::unexpected(std::move(committed).error());
        }
    }
    return statements;
}

// Returns the statements that ran, or an empty list when there was nothing to do. Edits leave the
// pending record before the commit, so those made meanwhile land in a fresh one and wait for
// another flush.
StoreResult<std::vector<Statement>> Database::flush_changes() {
    auto& state = *state_;
    // A flush requested from inside the commit, such as by the hook, does nothing; its edits stay
    // pending.
    if (state.flushing) return std::vector<Statement>{};
    // A stale store must reload first. refresh_committed refuses while edits are pending, so in
    // that case the flush ends here with its error and the edits stay untouched.
    if (state.stale) YAT_TRY_VOID(refresh_committed(*this, std::nullopt));
    // A record is only built (with its fresh hash keys) when there is one to take.
    std::optional<PendingEdits> taken_record;
    {
        auto pending = state.pending.write();
        if (!pending->empty()) taken_record.emplace(std::exchange(*pending, PendingEdits{}));
    }
    if (!taken_record) {
        refresh_after_statements(*this, nullptr);
        return std::vector<Statement>{};
    }
    PendingEdits& taken = *taken_record;

    StoreResult<std::vector<Statement>> committed;
    {
        // Covers the commit alone. The flag is down again before the reloads and refreshes below.
        FlagGuard flushing(state.flushing);
        committed = commit_pending(*this, taken);
    }
    if (!committed) {
        // Nothing is lost: the failed edits go back ahead of those made since.
        {
            auto pending = state.pending.write();
            // The taken edits become the base and the newer ones merge on top, so a later insert
            // or delete of the same row wins.
            PendingEdits newer = std::exchange(*pending, std::move(taken));
            pending->merge_newer(std::move(newer));
        }
        publish_last_error(*this, committed.error().display());
        return committed;
    }

    // The marks were set while the written rows were protected as pending. Those rows can be
    // evicted now, and an old mark would put the trim off.
    state.trim_marks.write()->clear();
    std::vector<ModelId> touched = taken.whole_tables;
    for (const auto& row : taken.row_order) touched.push_back(row.first);
    // unique drops only neighbouring duplicates, hence the sort; each touched table is then
    // trimmed once.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (ModelId model : touched) trim_record_cache(*this, model, {}, false);

    // Written rows by model, and the deleted ones.
    std::map<ModelId, std::vector<KeyId>> written;
    std::vector<RowId> deleted;
    for (const auto& row : taken.row_order) {
        // at() cannot miss: a row enters row_order together with its entry in row_edits.
        if (std::holds_alternative<DeleteRow>(taken.row_edits.at(row))) deleted.push_back(row);
        else written[row.first].push_back(row.second);
    }
    {
        std::vector<std::pair<ModelId, std::vector<CachedValue>>> cached;
        {
            auto registrations = state.registrations.read();
            for (ModelId model : taken.whole_tables)
                if (auto found = registrations->find(model); found != registrations->end())
                    for (KeyId key : found->second->keys()) written[model].push_back(key);
            for (auto& [model, keys] : written) {
                auto found = registrations->find(model);
                if (found == registrations->end()) continue;
                const auto& lazy = found->second->info().lazy;
                // Only tables with a lazy column have texts for the value cache.
                if (std::find(lazy.begin(), lazy.end(), true) == lazy.end()) continue;
                cached.emplace_back(model, found->second->cached_values(keys));
            }
        }
        auto cache = state.value_cache.write();
        for (auto& [model, values] : cached)
            for (auto& value : values)
                cache->insert({model, value.record, std::move(value.column)},
                              std::make_shared<const std::string>(std::move(value.text)), state.value_cache_budget);
        // Drops cached values of deleted rows, which must not answer for a row that is gone.
        for (const auto& [model, key] : deleted) cache->invalidate_record(model, key);
    }

    // Reloading may queue further tables, so the queue is drained in passes. The limit ends a
    // cycle of tables that keep queueing each other; what the last pass queued stays for a later
    // flush.
    for (int pass = 0; pass < max_reload_passes; ++pass) {
        auto queued = std::exchange(*state.reload_queue.write(), {});
        if (queued.empty()) break;
        StoreResult<bool> reloaded;
        {
            FlagGuard reloading(state.reloading);
            reloaded = reload_tables(*this, queued);
        }
        if (!reloaded) break;
        clear_relation_caches_for_tables(*this, queued);
        refresh_live_queries_of_tables(*this, queued);
    }

    publish_last_error(*this, std::nullopt);
    refresh_after_statements(*this, &*committed);
    // Inside an outer transaction nothing is committed yet, so the check waits. An error from here
    // reaches the caller although the rows are stored, and the edits do not go back to pending.
    if (!state.in_transaction) YAT_TRY_VOID(post_commit_check(*this));
    return committed;
}

}  // namespace yat::persistence
