/*
 * Compiles predicate trees and whole queries to SQL and compares the text and the bound parameters
 * exactly; no statement is run. A container with fixed answers stands behind the compiler and
 * tells it about joins, key columns, full-text and geo tables and whether the fold function
 * exists. Predicates are compiled with a context that collects parameters and is set up afresh for
 * each case. The query tests go through the count, select and filter entry points, which build on
 * the same predicates. Since the comparison is literal, a change in spacing, alias numbers or
 * parameter order also fails here.
 */
#include <gtest/gtest.h>

#include "yat/persistence/query.hpp"

namespace {

using namespace yat::persistence;
namespace p = yat::persistence::pred;

// A container with fixed answers: tasks (full text, geo on lat/lon), tags through
// a link table, notes through a target-side column.
class FixedContainer final : public ModelContainer {
public:
    // Tests switch this off to act as a driver without yat_fold, which turns case-insensitive
    // predicates into errors.
    bool fold = true;
    // Covers the three join shapes: tags through a link table, notes through a column of the
    // target, and the way back from a note through a column of the owner. Every other name gives
    // no value, which the compiler reports as an unwired relation.
    std::optional<RelationJoin> relation(std::string_view owner, std::string_view name) const override {
        if (owner == "tasks" && name == "tags") return LinkTableJoin{"task_tags", "task", "id", "tag", "id"};
        if (owner == "tasks" && name == "notes") return TargetSideJoin{"task", "id", "id"};
        if (owner == "notes" && name == "task") return OwnerSideJoin{"id", "task"};
        return std::nullopt;
    }
    // The one model without a key column serves to make a count fail.
    std::optional<std::string> key_column(std::string_view model) const override {
        if (model == "ghost") return std::nullopt;
        return "id";
    }
    std::string table_ref(std::string_view model) const override { return "\"" + std::string(model) + "\""; }
    std::optional<std::pair<std::string, std::string>> full_text(std::string_view model) const override {
        if (model == "tasks") return std::pair<std::string, std::string>{"\"tasks_fts\"", "\"tasks_fts\""};
        return std::nullopt;
    }
    // The full-text table of tasks keeps the record key in a column of its own, and this name must
    // show up both in the IN subquery and in the rank join.
    std::string full_text_key_column(std::string_view model) const override { return model == "tasks" ? "task_id" : "rowid"; }
    // Only the pair lat and lon has a geo table, so a box over y and x compiles to plain BETWEEN
    // tests.
    std::optional<std::string> geo_table(std::string_view model, std::string_view lat, std::string_view lon) const override {
        if (model == "tasks" && lat == "lat" && lon == "lon") return "\"tasks_geo\"";
        return std::nullopt;
    }
    bool has_fold() const override { return fold; }
};

// An empty list gives empty text, so a case without parameters expects "".
std::string forms(const std::vector<SqlValue>& values) {
    std::string out;
    for (const auto& v : values) out += (out.empty() ? "" : " ") + debug_form(v);
    return out;
}

TEST(CompilePredicate, VariantsCompileToExactSql) {
    FixedContainer container;
    // The link table and the target each need an alias, and both take numbers from one counter.
    // The join uses yat_r0 and yat_j1, so the second relation in the combined case starts at
    // yat_r2 and no names collide.
    auto related_any = p::Related{p::Quantifier::Any, 0, "tasks", "tags", "tags", box(p::Eq{"x", "name"})};
    // The quantifier None puts NOT in front of EXISTS. All looks for a counterexample with IS NOT
    // TRUE, so that a related row whose size is Null also breaks the condition; a plain NOT would
    // let it pass.
    auto related_notes = p::Related{p::Quantifier::None, 0, "tasks", "notes", "notes", box(p::Gt{1, "size"})};
    // Equality with Null must become IS NULL, since a comparison with a bound Null never holds. IN
    // lists are bound in sorted order: 3, 1, 2 becomes 1, 2, 3. An empty IN list is the constant
    // 0, and an empty NOT IN still asks for a non-null column, just as a filled one excludes Null.
    // A box with a geo table first picks candidate ids by overlap and then tests the real columns,
    // so its four bounds are bound twice, eight parameters in all.
    struct Case {
        Predicate predicate;
        std::string sql, params;
    } cases[] = {
        {p::True{}, "1", ""},
        {p::Eq{SqlValue(), "due"}, "\"tasks\".\"due\" IS NULL", ""},
        {p::Ne{SqlValue(), "due"}, "\"tasks\".\"due\" IS NOT NULL", ""},
        {p::Lt{SqlValue(), "due"}, "\"tasks\".\"due\" < ?", "Null"},
        {p::Ge{2, "n"}, "\"tasks\".\"n\" >= ?", "Int(2)"},
        {p::Contains{"ab", "title"}, "instr(\"tasks\".\"title\", ?) > 0", "Text(\"ab\")"},
        {p::ContainsFold{"AB", "title"}, "instr(yat_fold(\"tasks\".\"title\"), ?) > 0", "Text(\"ab\")"},
        {p::StartsWith{"\xC3\xA9", "title"}, "substr(\"tasks\".\"title\", 1, ?) = ?", "Int(1) Text(\"\xC3\xA9\")"},
        {p::StartsWithFold{"\xC3\x84" "B", "title"}, "substr(yat_fold(\"tasks\".\"title\"), 1, ?) = ?",
         "Int(2) Text(\"\xC3\xA4" "b\")"},
        {p::Between{1, 5, "n"}, "\"tasks\".\"n\" BETWEEN ? AND ?", "Int(1) Int(5)"},
        {in_values("n", {3, 1, 2}), "\"tasks\".\"n\" IN (?, ?, ?)", "Int(1) Int(2) Int(3)"},
        {in_values("n", {}), "0", ""},
        {not_in_values("n", {}), "\"tasks\".\"n\" IS NOT NULL", ""},
        {not_in_values("n", {1}), "\"tasks\".\"n\" NOT IN (?)", "Int(1)"},
        {key_in({}), "0", ""},
        {key_in({9, 4}), "\"tasks\".\"id\" IN (?, ?)", "Int(4) Int(9)"},
        {p::Sql{"length(title) > ?", {3}}, "(length(title) > ?)", "Int(3)"},
        {!Predicate(p::True{}), "NOT (1)", ""},
        {Predicate(p::Eq{1, "a"}) || Predicate(p::Eq{2, "b"}), "(\"tasks\".\"a\" = ? OR \"tasks\".\"b\" = ?)", "Int(1) Int(2)"},
        {p::Matches{"word", {"title"}}, "\"tasks\".\"id\" IN (SELECT task_id FROM \"tasks_fts\" WHERE \"tasks_fts\" MATCH ?)",
         "Text(\"word\")"},
        {p::WithinBox{"y", "x", 1, 2, 3, 4}, "(\"tasks\".\"y\" BETWEEN ? AND ? AND \"tasks\".\"x\" BETWEEN ? AND ?)",
         "Real(1.0) Real(2.0) Real(3.0) Real(4.0)"},
        {p::WithinBox{"lat", "lon", 1, 2, 3, 4},
         "(\"tasks\".\"id\" IN (SELECT \"id\" FROM \"tasks_geo\" WHERE max_lat >= ? AND min_lat <= ? AND max_lon >= ? AND "
         "min_lon <= ?) AND (\"tasks\".\"lat\" BETWEEN ? AND ? AND \"tasks\".\"lon\" BETWEEN ? AND ?))",
         "Real(1.0) Real(2.0) Real(3.0) Real(4.0) Real(1.0) Real(2.0) Real(3.0) Real(4.0)"},
        {p::Eq{1, "we\"ird"}, "\"tasks\".\"we\"\"ird\" = ?", "Int(1)"},
        {Predicate(related_any) && Predicate(related_notes),
         "(EXISTS (SELECT 1 FROM \"task_tags\" AS yat_j1 JOIN \"tags\" AS yat_r0 ON yat_r0.\"id\" = yat_j1.\"tag\" WHERE "
         "yat_j1.\"task\" = \"tasks\".\"id\" AND (yat_r0.\"name\" = ?)) AND NOT EXISTS (SELECT 1 FROM \"notes\" AS yat_r2 "
         "WHERE yat_r2.\"task\" = \"tasks\".\"id\" AND (yat_r2.\"size\" > ?)))",
         "Text(\"x\") Int(1)"},
        {p::Related{p::Quantifier::All, 0, "tasks", "notes", "notes", box(p::Gt{1, "size"})},
         "NOT EXISTS (SELECT 1 FROM \"notes\" AS yat_r0 WHERE yat_r0.\"task\" = \"tasks\".\"id\" AND (yat_r0.\"size\" > ?) IS "
         "NOT TRUE)",
         "Int(1)"},
        {p::Related{p::Quantifier::Empty, 0, "tasks", "notes", "notes", box(p::Gt{1, "size"})},
         "NOT EXISTS (SELECT 1 FROM \"notes\" AS yat_r0 WHERE yat_r0.\"task\" = \"tasks\".\"id\")", ""},
        {p::Related{p::Quantifier::AtLeast, 3, "tasks", "notes", "notes", box(p::Gt{1, "size"})},
         "(SELECT COUNT(*) FROM \"notes\" AS yat_r0 WHERE yat_r0.\"task\" = \"tasks\".\"id\") >= ?", "Int(3)"},
        // Nested: the inner relation's owner column is qualified with the outer alias.
        {p::Related{p::Quantifier::Any, 0, "tasks", "notes", "notes",
                    box(p::Related{p::Quantifier::Any, 0, "notes", "task", "tasks", box(p::Eq{1, "n"})})},
         "EXISTS (SELECT 1 FROM \"notes\" AS yat_r0 WHERE yat_r0.\"task\" = \"tasks\".\"id\" AND (EXISTS (SELECT 1 FROM "
         "\"tasks\" AS yat_r1 WHERE yat_r1.\"id\" = yat_r0.\"task\" AND (yat_r1.\"n\" = ?))))",
         "Int(1)"},
    };
    for (const auto& c : cases) {
        // A context carried over from the previous case would hold its parameters and go on
        // counting aliases, and both would break the exact comparison.
        CompileContext context{container, false, {}, 0};
        auto sql = compile_predicate(c.predicate, "tasks", "\"tasks\"", "\"id\"", context);
        ASSERT_TRUE(sql) << c.sql << ": " << unsupported_predicate_error(sql.error());
        EXPECT_EQ(*sql, c.sql);
        EXPECT_EQ(forms(context.params), c.params) << c.sql;
    }
}

TEST(CompilePredicate, UnsupportedPredicates) {
    FixedContainer container;
    container.fold = false;
    struct Case {
        Predicate predicate;
        std::string message;
    } cases[] = {
        {p::ContainsFold{"a", "t"}, "case-insensitive predicate needs the driver's yat_fold function"},
        {p::Related{p::Quantifier::Any, 0, "tasks", "nope", "x", box(p::True{})},
         "`tasks.nope` is not a wired relation of this container"},
    };
    for (const auto& c : cases) {
        CompileContext context{container, false, {}, 0};
        auto sql = compile_predicate(c.predicate, "tasks", "\"tasks\"", "\"id\"", context);
        ASSERT_FALSE(sql);
        EXPECT_EQ(unsupported_predicate_error(sql.error()), c.message);
        // A refused predicate must leave no parameters behind, as there is no SQL they could
        // belong to.
        EXPECT_TRUE(context.params.empty());
    }
    CompileContext context{container, false, {}, 0};
    // The container knows no full-text table for notes, so a match on that model is refused.
    auto fts = compile_predicate(p::Matches{"w", {}}, "notes", "\"notes\"", "\"id\"", context);
    EXPECT_EQ(unsupported_predicate_error(fts.error()), "matches()/rank() needs a #[model(fts(\u2026))] declaration");
    // With the flag set, a match compiles to the constant 1, because the rank join does the
    // matching. This holds under a NOT and for a model without full text, too.
    CompileContext ranked{container, true, {}, 0};
    EXPECT_EQ(*compile_predicate(!Predicate(p::Matches{"w", {}}), "notes", "\"notes\"", "\"id\"", ranked), "NOT (1)");
}

TEST(QueryStatements, CountSelectAndFilter) {
    FixedContainer container;
    Query all;
    EXPECT_EQ(compile_count("tasks", all, container)->sql, "SELECT COUNT(*) FROM \"tasks\"");
    // Without a requested order the key alone sorts the rows, which keeps the result stable
    // between runs.
    auto select = compile_select("tasks", all, container);
    EXPECT_EQ(select->sql, "SELECT \"tasks\".\"id\" FROM \"tasks\" ORDER BY \"tasks\".\"id\" ASC");

    Query q;
    q.predicate = Predicate(p::Gt{1, "n"}) && Predicate(p::ContainsFold{"Ab", "title"});
    // The first flag means ascending, so false gives DESC. The key follows as a tie-breaker for
    // rows with the same due value.
    q.order = {{"due", false, false}};
    // Zero is a real limit and yields LIMIT 0, not an unlimited query. The count ignores both
    // limit and order.
    q.limit = 0;
    EXPECT_EQ(compile_count("tasks", q, container)->sql,
              "SELECT COUNT(*) FROM \"tasks\" WHERE (\"tasks\".\"n\" > ? AND instr(yat_fold(\"tasks\".\"title\"), ?) > 0)");
    EXPECT_EQ(compile_select("tasks", q, container)->sql,
              "SELECT \"tasks\".\"id\" FROM \"tasks\" WHERE (\"tasks\".\"n\" > ? AND instr(yat_fold(\"tasks\".\"title\"), ?) > 0) "
              "ORDER BY \"tasks\".\"due\" DESC, \"tasks\".\"id\" ASC LIMIT 0");
    container.fold = false;
    EXPECT_EQ(compile_select("tasks", q, container).error().kind, UnsupportedKind::FoldRequired);
    // Where the select fails, the filter leaves the fold condition out of the SQL and keeps n > 1.
    // It also drops the limit, since cutting rows before the remaining condition is tested could
    // lose matches.
    auto filter = compile_filter("tasks", q, container);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->sql,
              "SELECT \"tasks\".\"id\", \"tasks\".\"n\", \"tasks\".\"title\", \"tasks\".\"due\" FROM \"tasks\" WHERE "
              "\"tasks\".\"n\" > ? ORDER BY \"tasks\".\"due\" DESC, \"tasks\".\"id\" ASC");
    // These columns are read so that the rest can be decided in memory. They stand in order of
    // first use, and the key, although selected first, is not listed.
    EXPECT_EQ(filter->columns, (std::vector<std::string>{"n", "title", "due"}));
    EXPECT_EQ(forms(filter->params), "Int(1)");

    // A relation cannot be tested on the columns of the row alone, so together with a fold
    // condition there is no way to finish in memory, and the error kind says so.
    Query mixed;
    mixed.predicate = Predicate(p::ContainsFold{"a", "t"}) &&
                      Predicate(p::Related{p::Quantifier::Any, 0, "tasks", "notes", "notes", box(p::True{})});
    EXPECT_EQ(compile_filter("tasks", mixed, container).error().kind, UnsupportedKind::FoldRequiredNoFallback);

    Query ranked;
    ranked.predicate = Predicate(p::Matches{"a", {"title"}}) && Predicate(p::Matches{"b", {"title"}});
    // The second flag asks for order by rank and needs no column name. The first match of the
    // predicate moves into the join, which stands before WHERE, and the key again breaks ties.
    ranked.order = {{"", true, true}};
    auto ranked_sql = compile_select("tasks", ranked, container);
    ASSERT_TRUE(ranked_sql);
    EXPECT_EQ(ranked_sql->sql,
              "SELECT \"tasks\".\"id\" FROM \"tasks\" JOIN \"tasks_fts\" AS yat_rank ON yat_rank.task_id = \"tasks\".\"id\" AND "
              "yat_rank.\"tasks_fts\" MATCH ? WHERE (1 AND 1) ORDER BY yat_rank.rank, \"tasks\".\"id\" ASC");
    EXPECT_EQ(forms(ranked_sql->params), "Text(\"a\")");
    // Without a match in the predicate there is no text to rank by, so the order cannot be
    // compiled.
    Query unranked_text = ranked;
    unranked_text.predicate = p::True{};
    EXPECT_EQ(compile_select("tasks", unranked_text, container).error().kind, UnsupportedKind::FtsRequired);
    // A missing key column is reported through the relation error with an empty owner and an empty
    // field, hence the bare dot between the backquotes.
    auto ghost = compile_count("ghost", all, container);
    EXPECT_EQ(unsupported_predicate_error(ghost.error()), "`.` is not a wired relation of this container");
}

}  // namespace
