// The state behind a `Database` handle, for the files of this library.
//
// Every cell is a `Guarded`: a conflicting borrow is a Panic, which is how a
// re-entrant slip (a listener flushing inside a flush, a row callback taking the
// driver) shows itself instead of corrupting state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/try.hpp"
#include "yat/persistence/database.hpp"
#include "yat/persistence/pending_edits.hpp"
#include "yat/persistence/query.hpp"
#include "yat/persistence/relations.hpp"
#include "yat/persistence/table_registration.hpp"
#include "yat/persistence/value_cache.hpp"

namespace yat::persistence {

class LiveQuery;

struct Database::State {
    State(std::unique_ptr<Driver> driver, bool file_backed) : driver(std::move(driver)), file_backed(file_backed) {}

    Guarded<std::unique_ptr<Driver>> driver;
    bool file_backed;
    Guarded<Registrations> registrations;

    // Pending edits, the commit hook and what it saw.
    Guarded<PendingEdits> pending;
    Guarded<std::vector<ChangeRecord>> journal;
    Guarded<RefreshRequest> last_request{RefreshNothing{}};
    Guarded<std::unique_ptr<CommitHook>> commit_hook;
    Guarded<ValueCache> value_cache;
    std::uint64_t value_cache_budget = ValueCache::default_budget;
    Guarded<std::vector<std::string>> reload_queue;
    bool flushing = false;
    bool stale = false;
    bool in_transaction = false;
    bool auto_flush = true;
    bool reloading = false;
    reactive::Signal<std::optional<std::string>> last_error;

    // Change detection.
    std::optional<std::int64_t> data_version;
    Guarded<std::vector<std::weak_ptr<LiveQuery>>> live_queries;
    std::uint64_t record_cache_limit = 8192;  // all ones: no limit
    Guarded<std::unordered_map<ModelId, std::uint64_t>> trim_marks;
    Guarded<std::vector<std::string>> attached_schemas;
    std::optional<std::uint64_t> listener_id;

    Guarded<std::vector<RelationDeclaration>> relation_declarations;
    bool fold_available = true;

    // Relations, in wiring order.
    Guarded<std::vector<std::shared_ptr<HasManyRelation>>> has_many;
    Guarded<std::vector<std::shared_ptr<LinkRelation>>> links;
};

// Writes the store's last error (the display form of a failure, or none).
void publish_last_error(Database& database, std::optional<std::string> text);

// "PRAGMA data_version" under the driver's lease.
[[nodiscard]] StoreResult<std::optional<std::int64_t>> read_data_version(Database& database);

}  // namespace yat::persistence
