// Live queries: a count or key list over model tables that the store keeps
// current and publishes through reactive signals.
//
// A typed query names a model and a `Query`; a raw one carries its own SQL and
// the tables it reads. The store marks a query when a model change can affect it
// and refreshes it at the next flush (or when committed state is re-read); each
// change of the answer raises `revision` by one, and a key query also collects
// what changed in `take_diff`. A failed refresh keeps the last answer and puts
// the error in `error` (and in the store's last error). The database holds live
// queries weakly: a query lives as long as its consumer keeps it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/persistence/query.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::persistence {

class Database;

// A relation the predicate of a typed query goes through.
struct LiveJoin {
    ModelId related_model = 0;
    std::optional<ModelId> link_model;
    std::vector<std::string> field_labels;  // of the related model, read by the inner predicate
    std::vector<std::string> column_names;
};

struct TypedSource {
    std::string model;
    ModelId model_id = 0;
    Query query;
    std::vector<LiveJoin> joins;
};
struct RawSource {
    std::string sql;
    Params params;
    std::vector<std::string> tables;  // registration names
};
using LiveSource = std::variant<TypedSource, RawSource>;

enum class LiveShape : std::uint8_t { Count, Keys };

struct NoDiff {};
using PendingDiff = std::variant<NoDiff, std::vector<DiffOp>, KeysReset>;

class LiveQuery {
public:
    // Registers the query with the database and answers it once.
    static std::shared_ptr<LiveQuery> create(Database& database, LiveSource source, LiveShape shape,
                                             std::vector<std::string> watched_columns = {});

    LiveShape shape() const noexcept { return shape_; }
    reactive::Signal<std::uint64_t> revision() const noexcept { return revision_; }
    reactive::Signal<std::optional<StoreError>> error() const noexcept { return error_; }
    std::uint64_t count() const noexcept { return last_count_; }
    std::vector<KeyId> keys();
    // What changed in the key list since the last take; none afterwards.
    PendingDiff take_diff();
    // A further column whose field-level updates mark the query.
    void watch_column(std::string column);

    // The store's side.
    const LiveSource& source() const noexcept { return source_; }
    struct State {
        std::optional<Query> query;
        std::vector<KeyId> keys;
        std::vector<std::string> watched;
    };
    Guarded<State> state;
    Guarded<PendingDiff> pending_diff{NoDiff{}};
    Guarded<std::vector<std::string>> watched_extra;
    std::uint64_t last_count_ = 0;
    bool dirty = false;
    bool dirty_second = false;
    reactive::Signal<std::uint64_t> revision_;
    reactive::Signal<std::optional<StoreError>> error_;

    LiveQuery(LiveSource source, LiveShape shape);

private:
    LiveSource source_;
    LiveShape shape_;
};

}  // namespace yat::persistence
