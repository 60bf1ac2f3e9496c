/*
 * Builds the SQL for typed queries: a count, an ordered key list, or a partial statement whose
 * rows the caller must filter again. Each compile function asks the container for the key column
 * and table reference, lets compile_predicate write the WHERE text, and returns the SQL together
 * with its parameters. The small tree walkers at the top answer questions about a predicate, such
 * as whether it needs case folding or which columns it reads. compile_filter relies on them to
 * decide what can stay in SQL. Parameters are bound by position, so they must be collected in the
 * order of their placeholders.
 */
#include <algorithm>

#include <fmt/format.h>

#include "yat/persistence/model_tables.hpp"
#include "yat/persistence/query.hpp"

namespace yat::persistence {

namespace {

// The answer when the container knows no key column for the model.
UnsupportedPredicate not_wired() { return {UnsupportedKind::NotWired, {}, {}}; }

// Walks the tree depth first and stops at the first node that passes the test. into_related
// decides whether the predicate inside a relation is searched as well; the relation node itself is
// tested either way.
template <class F>
bool any_node(const Predicate& predicate, bool into_related, F&& test) {
    if (test(predicate)) return true;
    return std::visit(
        [&](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, pred::And> || std::is_same_v<P, pred::Or>)
                return any_node(*p.left, into_related, test) || any_node(*p.right, into_related, test);
            else if constexpr (std::is_same_v<P, pred::Not>)
                return any_node(*p.inner, into_related, test);
            else if constexpr (std::is_same_v<P, pred::Related>)
                return into_related && p.inner && any_node(*p.inner, into_related, test);
            else
                return false;
        },
        predicate.node);
}

void add_column(std::vector<std::string>& columns, const std::string& name) {
    if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(name);
}

// Gathers column names in the order they are met, each once. compile_filter selects these columns
// so that the evaluator can read them.
void collect_columns(const Predicate& predicate, std::vector<std::string>& out) {
    std::visit(
        [&](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            // Handles every leaf with a single column member, whatever its type.
            if constexpr (requires { p.column; }) add_column(out, p.column);
            else if constexpr (std::is_same_v<P, pred::WithinBox>) {
                add_column(out, p.latitude_column);
                add_column(out, p.longitude_column);
            } else if constexpr (std::is_same_v<P, pred::Matches>) {
                for (const auto& c : p.columns) add_column(out, c);
            } else if constexpr (std::is_same_v<P, pred::And> || std::is_same_v<P, pred::Or>) {
                collect_columns(*p.left, out);
                collect_columns(*p.right, out);
            } else if constexpr (std::is_same_v<P, pred::Not>) {
                collect_columns(*p.inner, out);
            }
        },
        predicate.node);
}

// Splits only at And, because each side of an And must hold by itself and can be tested
// separately. An Or or a Not stays whole: leaving out part of an Or would lose rows.
void flatten_and(const Predicate& predicate, std::vector<const Predicate*>& out) {
    if (auto* both = std::get_if<pred::And>(&predicate.node)) {
        flatten_and(*both->left, out);
        flatten_and(*both->right, out);
    } else {
        out.push_back(&predicate);
    }
}

std::string direction(const OrderItem& item) { return item.ascending ? "ASC" : "DESC"; }

}  // namespace

// Returns the text of the first full-text match, searching left before right and also inside Not.
// Relations are not searched.
std::optional<std::string> find_match_text(const Predicate& predicate) {
    return std::visit(
        [](const auto& p) -> std::optional<std::string> {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, pred::Matches>) return p.text;
            else if constexpr (std::is_same_v<P, pred::And> || std::is_same_v<P, pred::Or>) {
                if (auto left = find_match_text(*p.left)) return left;
                return find_match_text(*p.right);
            } else if constexpr (std::is_same_v<P, pred::Not>) return find_match_text(*p.inner);
            else return std::nullopt;
        },
        predicate.node);
}

// Looks inside relations too, since a fold there also has to be decided somewhere.
bool uses_fold(const Predicate& predicate) {
    return any_node(predicate, true, [](const Predicate& p) {
        return std::holds_alternative<pred::ContainsFold>(p.node) || std::holds_alternative<pred::StartsWithFold>(p.node);
    });
}

bool has_relation(const Predicate& predicate) {
    return any_node(predicate, false, [](const Predicate& p) { return std::holds_alternative<pred::Related>(p.node); });
}

std::vector<std::string> predicate_columns(const Predicate& predicate) {
    std::vector<std::string> out;
    collect_columns(predicate, out);
    return out;
}

// Ignores order and limit; the order cannot change a count, and run_count applies the limit to the
// result.
Compiled<CompiledQuery> compile_count(std::string_view model, const Query& query, const ModelContainer& container) {
    auto key = container.key_column(model);
    if (!key) return std::unexpected(not_wired());
    const std::string quoted_key = quote_ident(*key);
    const std::string table = container.table_ref(model);
    CompileContext context{container, false, {}, 0};
    auto where = compile_predicate(query.predicate, model, table, quoted_key, context);
    if (!where) return std::unexpected(where.error());
    std::string sql = fmt::format("SELECT COUNT(*) FROM {}", table);
    // A condition that compiles to the bare text 1 holds for every row, so the WHERE clause is
    // left out.
    if (*where != "1") sql += fmt::format(" WHERE {}", *where);
    return CompiledQuery{std::move(sql), std::move(context.params)};
}

// Selects the keys in query order. Ranking joins the full-text table, so it needs both an index
// for the model and a match text in the predicate; if either is absent the answer is FtsRequired.
Compiled<CompiledQuery> compile_select(std::string_view model, const Query& query, const ModelContainer& container) {
    auto key = container.key_column(model);
    if (!key) return std::unexpected(not_wired());
    const std::string quoted_key = quote_ident(*key);
    const std::string table = container.table_ref(model);
    CompileContext context{container, false, {}, 0};
    std::string from = table;
    const bool ranked = std::any_of(query.order.begin(), query.order.end(), [](const OrderItem& i) { return i.rank; });
    if (ranked) {
        auto side = container.full_text(model);
        auto text = find_match_text(query.predicate);
        if (!side || !text) return std::unexpected(UnsupportedPredicate{UnsupportedKind::FtsRequired, {}, {}});
        // Pushed before the predicate is compiled because the placeholder in the JOIN stands ahead
        // of those in WHERE. Swapping the two steps would bind values to the wrong placeholders.
        context.params.push_back(*text);
        from = fmt::format("{0} JOIN {1} AS yat_rank ON yat_rank.{2} = {0}.{3} AND yat_rank.{4} MATCH ?", table,
                           side->first, container.full_text_key_column(model), quoted_key, side->second);
        context.ranked = true;
    }
    auto where = compile_predicate(query.predicate, model, table, quoted_key, context);
    if (!where) return std::unexpected(where.error());
    std::string sql = fmt::format("SELECT {}.{} FROM {}", table, quoted_key, from);
    if (*where != "1") sql += fmt::format(" WHERE {}", *where);
    std::vector<std::string> terms;
    for (const auto& item : query.order)
        terms.push_back(item.rank ? std::string("yat_rank.rank")
                                  : fmt::format("{}.{} {}", table, quote_ident(item.column), direction(item)));
    // The key settles ties, so rows with equal order values come back in the same sequence each
    // time and diff_keys sees no false moves.
    terms.push_back(fmt::format("{}.{} ASC", table, quoted_key));
    sql += fmt::format(" ORDER BY {}", fmt::join(terms, ", "));
    if (query.limit) sql += fmt::format(" LIMIT {}", *query.limit);
    return CompiledQuery{std::move(sql), std::move(context.params)};
}

// Keeps the conditions SQL can decide and leaves out those that need folding, so the statement may
// return too many rows but loses no match. For done = 1 AND a folded title search, only the test
// on done stays in WHERE, while title is selected for the check in memory. No LIMIT is written;
// the caller cuts after filtering.
Compiled<PartialQuery> compile_filter(std::string_view model, const Query& query, const ModelContainer& container) {
    // The partial rows hold columns of this table only, so a relation cannot be evaluated in
    // memory alongside a fold.
    if (has_relation(query.predicate) && uses_fold(query.predicate))
        return std::unexpected(UnsupportedPredicate{UnsupportedKind::FoldRequiredNoFallback, {}, {}});
    auto key = container.key_column(model);
    if (!key) return std::unexpected(not_wired());
    const std::string quoted_key = quote_ident(*key);
    const std::string table = container.table_ref(model);
    CompileContext context{container, false, {}, 0};
    std::vector<const Predicate*> conjuncts;
    flatten_and(query.predicate, conjuncts);
    std::vector<std::string> kept;
    for (const Predicate* conjunct : conjuncts) {
        if (uses_fold(*conjunct)) continue;  // decided in memory
        auto text = compile_predicate(*conjunct, model, table, quoted_key, context);
        if (!text) return std::unexpected(text.error());
        if (*text != "1") kept.push_back(std::move(*text));
    }
    // Takes columns from the whole predicate, not just the kept part, because matching_keys
    // evaluates all of it.
    std::vector<std::string> columns = predicate_columns(query.predicate);
    for (const auto& item : query.order)
        if (!item.rank) add_column(columns, item.column);
    std::string select = fmt::format("{}.{}", table, quoted_key);
    // The key comes first and the columns follow in list order; PartialRow depends on exactly this
    // layout.
    for (const auto& c : columns) select += fmt::format(", {}.{}", table, quote_ident(c));
    std::string sql = fmt::format("SELECT {} FROM {}", select, table);
    if (!kept.empty()) sql += fmt::format(" WHERE {}", fmt::join(kept, " AND "));
    std::vector<std::string> terms;
    // Rank terms are dropped because this statement does not join the full-text table.
    for (const auto& item : query.order)
        if (!item.rank) terms.push_back(fmt::format("{}.{} {}", table, quote_ident(item.column), direction(item)));
    terms.push_back(fmt::format("{}.{} ASC", table, quoted_key));
    sql += fmt::format(" ORDER BY {}", fmt::join(terms, ", "));
    return PartialQuery{std::move(sql), std::move(context.params), std::move(columns)};
}

}  // namespace yat::persistence
