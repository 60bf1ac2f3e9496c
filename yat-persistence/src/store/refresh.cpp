/*
 * Brings the rows held in memory back in line with the database and keeps their number near a
 * limit. reload_tables rereads held rows; refresh_committed adds relation caches, live queries and
 * the data version, and clears the stale flag; post_commit_check runs it when the commit hook
 * asked for it. trim_record_cache evicts rows that are neither pinned nor pending, using marks in
 * the shared state to avoid a full pass on each call.
 */
#include "refresh.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "database_state.hpp"
#include "yat/persistence/model_tables.hpp"
#include "yat/persistence/relations.hpp"
#include "yat/persistence/table_registration.hpp"

namespace yat::persistence {

namespace {

// Keys per SELECT: 1000 held rows are read in chunks of 450, 450 and 100.
constexpr std::size_t reload_chunk = 450;

bool pending_any(Database& database) { return !database.state().pending.read()->empty(); }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    // Compares against the room left, so the test itself cannot overflow.
    return a > ~std::uint64_t{0} - b ? ~std::uint64_t{0} : a + b;
}

}  // namespace

// Rereads only rows already held; no names means all tables. Returns whether a table reported a
// change.
StoreResult<bool> reload_tables(Database& database, const std::optional<std::vector<std::string>>& names) {
    struct Job {
        std::string select;
        std::string table;
        ReloadPredicate predicate;
        TableRegistration* registration;
        ModelId model;
    };
    auto& state = database.state();
    std::vector<Job> jobs;
    {
        // Jobs are gathered first so the lease is over before queries and apply_rows run. Their
        // raw pointers require that no registration is removed meanwhile.
        auto registrations = state.registrations.read();
        for (const auto& [model, registration] : *registrations) {
            const auto& info = registration->info();
            if (names && std::find(names->begin(), names->end(), info.name) == names->end()) continue;
            std::vector<std::string> select;
            // A lazy column is selected as NULL, which keeps column positions intact without
            // loading its value.
            for (std::size_t i = 0; i < info.columns.size(); ++i)
                select.push_back(info.is_lazy(i) ? std::string("NULL") : quote_ident(info.columns[i]));
            jobs.push_back({fmt::format("{}", fmt::join(select, ", ")), table_reference(info),
                            reload_predicate(*registration), registration.get(), model});
        }
    }
    bool changed = false;
    for (auto& job : jobs) {
        state.value_cache.write()->invalidate_model(job.model);
        const auto held = job.registration->keys();
        if (held.empty()) continue;
        std::vector<Params> rows;
        for (std::size_t start = 0; start < held.size(); start += reload_chunk) {
            std::vector<KeyId> chunk(held.begin() + static_cast<std::ptrdiff_t>(start),
                                     held.begin() + static_cast<std::ptrdiff_t>(std::min(held.size(), start + reload_chunk)));
            auto where = job.predicate(chunk);
            // Borrowed anew for each chunk and released before apply_rows, which gets the table's
            // rows in one go.
            auto driver = database.driver_mut();
            YAT_TRY_VOID(driver->query(fmt::format("SELECT {} FROM {} WHERE {}", job.select, job.table, where.condition),
                                       where.params, [&](const Row& row) {
                                           rows.emplace_back(row.values().begin(), row.values().end());
                                       }));
        }
        // apply_rows stands left of the || so that it runs even when an earlier table has already
        // changed.
        changed = YAT_TRY(job.registration->apply_rows(std::move(rows))) || changed;
    }
    return changed;
}

StoreResult<> refresh_committed(Database& database, const std::optional<std::vector<std::string>>& names) {
    auto& state = database.state();
    // Reloading over unsaved edits could overwrite them, so the call is refused.
    if (pending_any(database))
        return store_error(ErrorKind::Deny, "refresh committed state before making further model edits");
    YAT_TRY_VOID(reload_tables(database, names));
    if (names) {
        clear_relation_caches_for_tables(database, *names);
        refresh_live_queries_of_tables(database, *names);
    } else {
        clear_relation_caches(database);
        refresh_all_live_queries(database);
    }
    if (state.file_backed) state.data_version = YAT_TRY(read_data_version(database));
    // Reached only when the steps above succeeded; after a failure a stale store stays stale and
    // the next flush tries again.
    state.stale = false;
    publish_last_error(database, std::nullopt);
    return {};
}

StoreResult<> post_commit_check(Database& database) {
    auto& state = database.state();
    // Taking the request out makes sure it is served once.
    RefreshRequest request = std::exchange(*state.last_request.write(), RefreshNothing{});
    if (std::holds_alternative<RefreshNothing>(request)) return {};
    // Set before the attempt, so a failed refresh leaves the mark behind.
    state.stale = true;
    std::optional<std::vector<std::string>> names;
    if (auto* tables = std::get_if<RefreshTables>(&request)) names = std::move(tables->names);
    auto refreshed = refresh_committed(database, names);
    if (refreshed) return {};
    // A separate error kind tells the caller that the data is committed and only the refresh
    // failed.
    StoreError failure{refreshed.error().display(), ErrorKind::CommittedRefreshFailed};
    publish_last_error(database, failure.display());
    return std::unexpected(std::move(failure));
}

void trim_record_cache(Database& database, ModelId model, const std::vector<KeyId>& pinned, bool force) {
    auto& state = database.state();
    const std::uint64_t limit = state.record_cache_limit;
    if (limit == ~std::uint64_t{0}) return;
    TableRegistration* registration = nullptr;
    std::uint64_t count = 0;
    std::vector<KeyId> held;
    {
        auto registrations = state.registrations.read();
        auto found = registrations->find(model);
        if (found == registrations->end()) return;
        registration = found->second.get();
        count = registration->count();
    }
    // With a limit of 8192 the slack is 1024, so the first trim waits until more than 9216 rows
    // are held. Without slack, a table at its limit would be trimmed for each added row.
    const std::uint64_t slack = force ? 0 : std::min<std::uint64_t>(std::max<std::uint64_t>(limit / 8, 64), 4096);
    bool due;
    {
        auto marks = state.trim_marks.read();
        auto mark = marks->find(model);
        if (force) due = limit < count;
        else if (mark != marks->end()) due = mark->second < count;
        else due = saturating_add(limit, slack) < count;
    }
    if (!due) return;
    (*state.trim_marks.write())[model] = saturating_add(count, std::max({count / 8, slack, std::uint64_t{1}}));
    std::vector<KeyId> protected_keys = pinned;
    {
        // Pending rows must stay, since the flush reads their values from the registration. A
        // table marked whole needs all its rows, so nothing is evicted.
        auto pending = state.pending.read();
        if (std::find(pending->whole_tables.begin(), pending->whole_tables.end(), model) != pending->whole_tables.end())
            return;
        if (auto keys = pending->keys_by_table.find(model); keys != pending->keys_by_table.end())
            protected_keys.insert(protected_keys.end(), keys->second.begin(), keys->second.end());
    }
    {
        auto registrations = state.registrations.read();
        held = registration->keys();
    }
    // binary_search below needs sorted keys.
    std::sort(protected_keys.begin(), protected_keys.end());
    std::vector<KeyId> candidates;
    for (KeyId key : held)
        if (!std::binary_search(protected_keys.begin(), protected_keys.end(), key)) candidates.push_back(key);
    const std::uint64_t y = held.size();
    const std::uint64_t evicted = registration->evict(candidates, y > limit ? y - limit : 0);
    // Fewer rows than candidates may have gone, so only those no longer held lose their cached
    // values.
    if (evicted > 0) {
        auto cache = state.value_cache.write();
        for (KeyId key : candidates)
            if (!registration->holds(key)) cache->invalidate_record(model, key);
    }
    // Evicting 1108 of 9300 rows leaves 8192, and the next trim is due above 8192 + 1024 = 9216.
    const std::uint64_t remaining = evicted > count ? 0 : count - evicted;
    (*state.trim_marks.write())[model] =
        saturating_add(std::max(limit, remaining), std::max({remaining / 8, slack, std::uint64_t{1}}));
}

}  // namespace yat::persistence
