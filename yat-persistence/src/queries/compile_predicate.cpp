/*
 * Builds predicate trees and compiles them into SQL conditions with ? placeholders. The compiler
 * walks the tree recursively, returning text while it appends the bound values to the params of a
 * shared CompileContext. Placeholders are positional, so values must be pushed in the order their
 * question marks appear in the finished text. The same context carries the alias counter, which
 * keeps nested relation subqueries apart. An unsupported node ends the walk with an
 * UnsupportedPredicate, which unsupported_predicate_error turns into a message.
 */
#include <algorithm>

#include <fmt/format.h>

#include "yat/base/text_case.hpp"
#include "yat/base/utf8.hpp"
#include "yat/persistence/model_tables.hpp"
#include "yat/persistence/query.hpp"

namespace yat::persistence {

Predicate operator&&(Predicate left, Predicate right) {
    return pred::And{box(std::move(left)), box(std::move(right))};
}
Predicate operator||(Predicate left, Predicate right) {
    return pred::Or{box(std::move(left)), box(std::move(right))};
}
Predicate operator!(Predicate inner) { return pred::Not{box(std::move(inner))}; }

namespace {

// Uses the order of compare_values because value_list_contains later runs a binary search with
// that same order. Entries that rank equal keep the order they were given in.
void sort_values(std::vector<SqlValue>& values) {
    std::stable_sort(values.begin(), values.end(),
                     [](const SqlValue& a, const SqlValue& b) { return compare_values(a, b) < 0; });
}

// For n = 3 this gives "?, ?, ?", and for 0 an empty string; the callers here handle empty lists
// before they get this far.
std::string placeholders(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += i ? ", ?" : "?";
    return out;
}

}  // namespace

// Go through this function or not_in_values to build a list predicate: a list left unsorted would
// make the in-memory evaluation miss values, even though the SQL form doesn't depend on order.
Predicate in_values(std::string column, std::vector<SqlValue> values) {
    sort_values(values);
    return pred::In{std::move(values), std::move(column)};
}
Predicate not_in_values(std::string column, std::vector<SqlValue> values) {
    sort_values(values);
    return pred::NotIn{std::move(values), std::move(column)};
}
// Sorted for the std::binary_search that evaluate_predicate runs over the keys.
Predicate key_in(std::vector<KeyId> keys) {
    std::sort(keys.begin(), keys.end());
    return pred::KeyIn{std::move(keys)};
}

// Only the NotWired message uses owner_model and relation, so the other kinds may leave them
// empty, as compile_predicate does.
std::string unsupported_predicate_error(const UnsupportedPredicate& error) {
    switch (error.kind) {
        case UnsupportedKind::FoldRequired:
        case UnsupportedKind::FoldRequiredNoFallback: return "case-insensitive predicate needs the driver's yat_fold function";
        case UnsupportedKind::NotWired:
            return fmt::format("`{}.{}` is not a wired relation of this container", error.owner_model, error.relation);
        case UnsupportedKind::FtsRequired: return "matches()/rank() needs a #[model(fts(\u2026))] declaration";
    }
    return {};
}

// The qualifier is the table name or alias that columns are read from. It and key_column go into
// the text as they are, so any quoting key_column needs must already be done; column names are
// quoted here. On failure, values pushed by parts that did compile remain in the context.
Compiled<std::string> compile_predicate(const Predicate& predicate, std::string_view model, std::string_view qualifier,
                                        std::string_view key_column, CompileContext& context) {
    auto column = [&](const std::string& name) { return fmt::format("{}.{}", qualifier, quote_ident(name)); };
    auto& params = context.params;
    return std::visit(
        [&](const auto& p) -> Compiled<std::string> {
            using P = std::decay_t<decltype(p)>;
            // A constant condition instead of empty text, so the result can be placed inside AND,
            // OR or NOT without special cases.
            if constexpr (std::is_same_v<P, pred::True>) {
                return std::string("1");
            } else if constexpr (std::is_same_v<P, pred::Eq> || std::is_same_v<P, pred::Ne>) {
                constexpr bool eq = std::is_same_v<P, pred::Eq>;
                // In SQL, comparing with NULL by = or <> gives NULL and so matches no row. The
                // null case needs its own operator and binds no value.
                if (p.value.is_null()) return column(p.column) + (eq ? " IS NULL" : " IS NOT NULL");
                params.push_back(p.value);
                return column(p.column) + (eq ? " = ?" : " <> ?");
            } else if constexpr (std::is_same_v<P, pred::Lt> || std::is_same_v<P, pred::Le> ||
                                 std::is_same_v<P, pred::Gt> || std::is_same_v<P, pred::Ge>) {
                const char* op = std::is_same_v<P, pred::Lt>   ? " < ?"
                                 : std::is_same_v<P, pred::Le> ? " <= ?"
                                 : std::is_same_v<P, pred::Gt> ? " > ?"
                                                               : " >= ?";
                params.push_back(p.value);
                return column(p.column) + op;
            } else if constexpr (std::is_same_v<P, pred::Contains>) {
                // instr takes the needle literally, so % and _ have no special meaning as they
                // would in LIKE. A NULL column gives NULL, which selects nothing.
                params.push_back(p.needle);
                return fmt::format("instr({}, ?) > 0", column(p.column));
            } else if constexpr (std::is_same_v<P, pred::ContainsFold>) {
                // Checked before anything is pushed. Without the registered function, SQLite would
                // reject the statement when preparing it.
                if (!context.container.has_fold()) return std::unexpected(UnsupportedPredicate{UnsupportedKind::FoldRequired, {}, {}});
                // The needle is lowered here and the column by yat_fold in SQL; both use
                // lower_case, so the two sides fold alike.
                params.push_back(lower_case(p.needle));
                return fmt::format("instr(yat_fold({}), ?) > 0", column(p.column));
            } else if constexpr (std::is_same_v<P, pred::StartsWith>) {
                // substr counts characters in text, not bytes, so the length must be counted that
                // way too. The prefix "né" has three bytes but two characters, and binds 2 and
                // then "né".
                params.push_back(static_cast<std::int64_t>(utf8_char_count(p.prefix)));
                params.push_back(p.prefix);
                return fmt::format("substr({}, 1, ?) = ?", column(p.column));
            } else if constexpr (std::is_same_v<P, pred::StartsWithFold>) {
                if (!context.container.has_fold()) return std::unexpected(UnsupportedPredicate{UnsupportedKind::FoldRequired, {}, {}});
                // Lowered before it is counted: the length must fit the folded text that substr
                // cuts, not the prefix as it was given.
                std::string lowered = lower_case(p.prefix);
                params.push_back(static_cast<std::int64_t>(utf8_char_count(lowered)));
                params.push_back(std::move(lowered));
                return fmt::format("substr(yat_fold({}), 1, ?) = ?", column(p.column));
            } else if constexpr (std::is_same_v<P, pred::Between>) {
                params.push_back(p.low);
                params.push_back(p.high);
                return fmt::format("{} BETWEEN ? AND ?", column(p.column));
            } else if constexpr (std::is_same_v<P, pred::In>) {
                // Nothing is a member of an empty list, so the condition is a constant that binds
                // no values.
                if (p.values.empty()) return std::string("0");
                for (const auto& v : p.values) params.push_back(v);
                return fmt::format("{} IN ({})", column(p.column), placeholders(p.values.size()));
            } else if constexpr (std::is_same_v<P, pred::NotIn>) {
                // Every value is outside an empty list, but a NULL column is still left out, just
                // as NULL NOT IN (...) leaves it out for a longer list.
                if (p.values.empty()) return column(p.column) + " IS NOT NULL";
                for (const auto& v : p.values) params.push_back(v);
                return fmt::format("{} NOT IN ({})", column(p.column), placeholders(p.values.size()));
            } else if constexpr (std::is_same_v<P, pred::KeyIn>) {
                if (p.keys.empty()) return std::string("0");
                for (KeyId key : p.keys) params.push_back(key_to_value(key));
                return fmt::format("{}.{} IN ({})", qualifier, key_column, placeholders(p.keys.size()));
            } else if constexpr (std::is_same_v<P, pred::Related>) {
                // A relation becomes a subquery correlated with the outer row through the
                // qualifier. The join says where the linking column lies: on the target, on the
                // owner or in a separate link table. Each shape fills the same three strings, so
                // the quantifiers below needn't know which one it was.
                auto join = context.container.relation(p.owner_model, p.relation);
                if (!join)
                    return std::unexpected(UnsupportedPredicate{UnsupportedKind::NotWired, p.owner_model, p.relation});
                // The counter is shared by the whole statement, so a relation nested inside itself
                // gets a fresh name. A link-table relation compiled first uses yat_r0 and yat_j1,
                // and the next one starts at yat_r2.
                const std::string alias = fmt::format("yat_r{}", context.aliases++);
                const std::string target = context.container.table_ref(p.target_model);
                std::string from, correlation, inner_key;
                if (auto* t = std::get_if<TargetSideJoin>(&*join)) {
                    from = fmt::format("{} AS {}", target, alias);
                    correlation = fmt::format("{}.{} = {}.{}", alias, quote_ident(t->target_column), qualifier,
                                              quote_ident(t->owner_column));
                    inner_key = quote_ident(t->target_key_column);
                } else if (auto* o = std::get_if<OwnerSideJoin>(&*join)) {
                    // The column sits on the owner row here, so the target is found by its key,
                    // and that key column also serves the inner predicate.
                    from = fmt::format("{} AS {}", target, alias);
                    correlation = fmt::format("{}.{} = {}.{}", alias, quote_ident(o->target_key_column), qualifier,
                                              quote_ident(o->owner_column));
                    inner_key = quote_ident(o->target_key_column);
                } else {
                    const auto& l = std::get<LinkTableJoin>(*join);
                    const std::string link_alias = fmt::format("yat_j{}", context.aliases++);
                    // Link rows are joined to the target inside FROM, so the inner predicate can
                    // test target columns. Only the link alias is tied to the outer row.
                    from = fmt::format("{0} AS {1} JOIN {2} AS {3} ON {3}.{4} = {1}.{5}",
                                       context.container.table_ref(l.link_model), link_alias, target, alias,
                                       quote_ident(l.target_key_column), quote_ident(l.link_to_target_column));
                    correlation = fmt::format("{}.{} = {}.{}", link_alias, quote_ident(l.link_to_owner_column), qualifier,
                                              quote_ident(l.owner_key_column));
                    inner_key = quote_ident(l.target_key_column);
                }
                // These two quantifiers return before the inner predicate is compiled, so none of
                // its values are bound. For AtLeast the count is the only value: a count of 2
                // gives "(SELECT COUNT(*) ...) >= ?" with 2 bound.
                switch (p.quantifier) {
                    case pred::Quantifier::Empty:
                        return fmt::format("NOT EXISTS (SELECT 1 FROM {} WHERE {})", from, correlation);
                    case pred::Quantifier::AtLeast:
                        params.push_back(static_cast<std::int64_t>(p.count));
                        return fmt::format("(SELECT COUNT(*) FROM {} WHERE {}) >= ?", from, correlation);
                    default: break;
                }
                static const Predicate always = pred::True{};
                // The target's alias, model and key column replace the outer ones, so column names
                // inside refer to the related row. Without an inner predicate the condition is 1,
                // and Any then asks merely whether a related row exists.
                auto inner = compile_predicate(p.inner ? *p.inner : always, p.target_model, alias, inner_key, context);
                if (!inner) return inner;
                switch (p.quantifier) {
                    case pred::Quantifier::Any:
                        return fmt::format("EXISTS (SELECT 1 FROM {} WHERE {} AND ({}))", from, correlation, *inner);
                    // "All" is expressed as no related row failing. IS NOT TRUE also catches NULL,
                    // so a row whose condition can't be decided counts as failing; a plain NOT
                    // would let it through. With no related rows the result is true.
                    case pred::Quantifier::All:
                        return fmt::format("NOT EXISTS (SELECT 1 FROM {} WHERE {} AND ({}) IS NOT TRUE)", from,
                                           correlation, *inner);
                    // No related row may satisfy the condition. A NULL condition does not count as
                    // satisfying it, unlike in the All case.
                    default:
                        return fmt::format("NOT EXISTS (SELECT 1 FROM {} WHERE {} AND ({}))", from, correlation, *inner);
                }
            } else if constexpr (std::is_same_v<P, pred::And> || std::is_same_v<P, pred::Or>) {
                // Left is compiled before right because its placeholders come first in the text.
                // The outer parentheses preserve the tree's grouping: an Or under an And becomes
                // "((a OR b) AND c)".
                auto left = compile_predicate(*p.left, model, qualifier, key_column, context);
                if (!left) return left;
                auto right = compile_predicate(*p.right, model, qualifier, key_column, context);
                if (!right) return right;
                return fmt::format(std::is_same_v<P, pred::And> ? "({} AND {})" : "({} OR {})", *left, *right);
            } else if constexpr (std::is_same_v<P, pred::Not>) {
                auto inner = compile_predicate(*p.inner, model, qualifier, key_column, context);
                if (!inner) return inner;
                return fmt::format("NOT ({})", *inner);
            } else if constexpr (std::is_same_v<P, pred::Sql>) {
                // The fragment must hold exactly as many placeholders as it has params, or the
                // values of later conditions would shift. The parentheses keep an OR within the
                // fragment from binding to its neighbours.
                for (const auto& v : p.params) params.push_back(v);
                return fmt::format("({})", p.sql);
            } else if constexpr (std::is_same_v<P, pred::Matches>) {
                // In a ranked context the node adds a constant and does not bind its search text.
                if (context.ranked) return std::string("1");
                auto side = context.container.full_text(model);
                if (!side) return std::unexpected(UnsupportedPredicate{UnsupportedKind::FtsRequired, {}, {}});
                params.push_back(p.text);
                return fmt::format("{}.{} IN (SELECT {} FROM {} WHERE {} MATCH ?)", qualifier, key_column,
                                   context.container.full_text_key_column(model), side->first, side->second);
            } else {
                static_assert(std::is_same_v<P, pred::WithinBox>);
                const std::string exact = fmt::format("({} BETWEEN ? AND ? AND {} BETWEEN ? AND ?)",
                                                      column(p.latitude_column), column(p.longitude_column));
                // Pushes four values in the order both conditions need them: latitude low and
                // high, then longitude low and high.
                auto bounds = [&] {
                    params.push_back(p.min_latitude);
                    params.push_back(p.max_latitude);
                    params.push_back(p.min_longitude);
                    params.push_back(p.max_longitude);
                };
                auto geo = context.container.geo_table(model, p.latitude_column, p.longitude_column);
                bounds();
                if (!geo) return exact;
                // The geo form has eight placeholders, four for the subquery and four for the
                // exact test, so the bounds are pushed a second time. Both groups take the same
                // values in the same order.
                bounds();
                // The subquery keeps entries whose stored box overlaps the wanted one: its maximum
                // reaches the lower bound and its minimum doesn't pass the upper. Overlap alone
                // admits too much, so the exact test on the columns still decides.
                return fmt::format(
                    "({0}.{1} IN (SELECT {1} FROM {2} WHERE max_lat >= ? AND min_lat <= ? AND max_lon >= ? AND "
                    "min_lon <= ?) AND {3})",
                    qualifier, key_column, *geo, exact);
            }
        },
        predicate.node);
}

}  // namespace yat::persistence
