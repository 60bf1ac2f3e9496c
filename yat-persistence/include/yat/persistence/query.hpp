// Typed queries over model tables: `Query`, `Predicate` and `OrderItem`, and the
// pieces that turn them into SQL (a `ModelContainer` knows the tables and
// relations) or decide them in memory.
//
// Values are never written into SQL text; text matching uses instr and substr
// (with `yat_fold` for case-insensitive forms), never LIKE, so search texts need
// no escaping. `In`/`NotIn` lists are kept sorted in the value order and `KeyIn`
// lists ascending: build them with the helpers below.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "yat/persistence/pending_edits.hpp"
#include "yat/persistence/sql_value.hpp"

namespace yat::persistence {

struct Predicate;
using PredicateBox = std::shared_ptr<const Predicate>;

namespace pred {
struct True {};
struct Eq { SqlValue value; std::string column; };
struct Ne { SqlValue value; std::string column; };
struct Lt { SqlValue value; std::string column; };
struct Le { SqlValue value; std::string column; };
struct Gt { SqlValue value; std::string column; };
struct Ge { SqlValue value; std::string column; };
struct Contains { std::string needle; std::string column; };
struct ContainsFold { std::string needle; std::string column; };
struct StartsWith { std::string prefix; std::string column; };
struct StartsWithFold { std::string prefix; std::string column; };
struct Between { SqlValue low; SqlValue high; std::string column; };
struct In { std::vector<SqlValue> values; std::string column; };
struct NotIn { std::vector<SqlValue> values; std::string column; };
struct KeyIn { std::vector<KeyId> keys; };
enum class Quantifier : std::uint8_t { Any, All, None, Empty, AtLeast };
struct Related {
    Quantifier quantifier = Quantifier::Any;
    std::uint64_t count = 0;  // for AtLeast
    std::string owner_model;
    std::string relation;
    std::string target_model;
    PredicateBox inner;
};
struct And { PredicateBox left, right; };
struct Or { PredicateBox left, right; };
struct Not { PredicateBox inner; };
struct Sql { std::string sql; std::vector<SqlValue> params; };
struct Matches { std::string text; std::vector<std::string> columns; };
struct WithinBox {
    std::string latitude_column, longitude_column;
    double min_latitude, max_latitude, min_longitude, max_longitude;
};
}  // namespace pred

struct Predicate {
    using Variant = std::variant<pred::True, pred::Eq, pred::Ne, pred::Lt, pred::Le, pred::Gt, pred::Ge, pred::Contains,
                                 pred::ContainsFold, pred::StartsWith, pred::StartsWithFold, pred::Between, pred::In,
                                 pred::NotIn, pred::KeyIn, pred::Related, pred::And, pred::Or, pred::Not, pred::Sql,
                                 pred::Matches, pred::WithinBox>;
    Variant node;

    Predicate() = default;
    template <class T>
        requires std::is_constructible_v<Variant, T>
    Predicate(T value) : node(std::move(value)) {}
};

inline PredicateBox box(Predicate predicate) { return std::make_shared<const Predicate>(std::move(predicate)); }
Predicate operator&&(Predicate left, Predicate right);
Predicate operator||(Predicate left, Predicate right);
Predicate operator!(Predicate inner);
// Sorted as the evaluator expects.
Predicate in_values(std::string column, std::vector<SqlValue> values);
Predicate not_in_values(std::string column, std::vector<SqlValue> values);
Predicate key_in(std::vector<KeyId> keys);

struct OrderItem {
    std::string column;
    bool ascending = true;
    bool rank = false;  // full-text relevance; column and direction unused
};

struct Query {
    std::optional<std::uint64_t> limit;
    Predicate predicate;
    std::vector<OrderItem> order;
};

// --- compilation ---------------------------------------------------------------

enum class UnsupportedKind : std::uint8_t { FoldRequired, FoldRequiredNoFallback, NotWired, FtsRequired };
struct UnsupportedPredicate {
    UnsupportedKind kind;
    std::string owner_model;  // NotWired
    std::string relation;
};
std::string unsupported_predicate_error(const UnsupportedPredicate& error);

struct TargetSideJoin { std::string target_column, owner_column, target_key_column; };
struct OwnerSideJoin { std::string target_key_column, owner_column; };
struct LinkTableJoin {
    std::string link_model, link_to_owner_column, owner_key_column, link_to_target_column, target_key_column;
};
using RelationJoin = std::variant<TargetSideJoin, OwnerSideJoin, LinkTableJoin>;

// A relation as model declarations wire it for queries. A target-side join with an
// empty target key column takes the target model's key column.
struct RelationDeclaration {
    std::string owner_model;
    std::string relation;
    std::string target_model;
    RelationJoin join;
};

class ModelContainer {
public:
    virtual ~ModelContainer() = default;
    virtual std::optional<RelationJoin> relation(std::string_view owner_model, std::string_view relation) const = 0;
    virtual std::optional<std::string> key_column(std::string_view model) const = 0;
    virtual std::string table_ref(std::string_view model) const = 0;
    // The side table's reference and its quoted bare name.
    virtual std::optional<std::pair<std::string, std::string>> full_text(std::string_view model) const = 0;
    virtual std::string full_text_key_column(std::string_view model) const = 0;
    virtual std::optional<std::string> geo_table(std::string_view model, std::string_view latitude,
                                                 std::string_view longitude) const = 0;
    virtual bool has_fold() const = 0;
};

struct CompileContext {
    const ModelContainer& container;
    bool ranked = false;
    std::vector<SqlValue> params;
    std::uint64_t aliases = 0;  // one counter for every relation of the statement
};

template <class T>
using Compiled = std::expected<T, UnsupportedPredicate>;

Compiled<std::string> compile_predicate(const Predicate& predicate, std::string_view model, std::string_view qualifier,
                                        std::string_view key_column, CompileContext& context);

struct CompiledQuery {
    std::string sql;
    std::vector<SqlValue> params;
};
struct PartialQuery {
    std::string sql;
    std::vector<SqlValue> params;
    std::vector<std::string> columns;  // row value i + 1 is columns[i]; value 0 is the key
};
Compiled<CompiledQuery> compile_count(std::string_view model, const Query& query, const ModelContainer& container);
Compiled<CompiledQuery> compile_select(std::string_view model, const Query& query, const ModelContainer& container);
Compiled<PartialQuery> compile_filter(std::string_view model, const Query& query, const ModelContainer& container);
std::optional<std::string> find_match_text(const Predicate& predicate);
bool uses_fold(const Predicate& predicate);
bool has_relation(const Predicate& predicate);
std::vector<std::string> predicate_columns(const Predicate& predicate);

// --- evaluation in memory ----------------------------------------------------------

enum class Truth : std::uint8_t { False = 0, True = 1, Undecided = 2 };

class RowAccess {
public:
    virtual ~RowAccess() = default;
    virtual KeyId key() const = 0;
    // The row's value of the column; nullptr when the row does not carry it.
    virtual const SqlValue* column_value(std::string_view column) const = 0;
};

Truth evaluate_predicate(const Predicate& predicate, const RowAccess& row);
// The total order: NULL < numbers (IEEE total order, Int as double) < Text < Blob.
std::weak_ordering compare_values(const SqlValue& a, const SqlValue& b);
bool value_list_contains(const std::vector<SqlValue>& sorted, const SqlValue& value);

// --- key list diff -------------------------------------------------------------------

struct DiffInsert { std::uint64_t index; KeyId key; friend bool operator==(const DiffInsert&, const DiffInsert&) = default; };
struct DiffRemove { std::uint64_t index; KeyId key; friend bool operator==(const DiffRemove&, const DiffRemove&) = default; };
struct DiffMove {
    std::uint64_t from, to;
    KeyId key;
    friend bool operator==(const DiffMove&, const DiffMove&) = default;
};
using DiffOp = std::variant<DiffInsert, DiffRemove, DiffMove>;
struct KeysUnchanged {};
struct KeysReset {};
using KeyDiff = std::variant<KeysUnchanged, KeysReset, std::vector<DiffOp>>;

// Compares and replaces the stored list with the new one.
KeyDiff diff_keys(std::vector<KeyId>& stored, std::vector<KeyId> fresh);

}  // namespace yat::persistence
