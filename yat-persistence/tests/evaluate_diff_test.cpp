/*
 * Covers the parts of live queries that work without a database: evaluating a predicate against
 * one row, ordering values of different types, and turning one key list into another by a patch.
 * Hand-written tables fix the individual rules, and rapidcheck properties then test the ordering
 * and the patches on random input. Keys are written as letters in the diff tests, with a standing
 * for 0, so that lists and patches can be compared as short strings.
 */
#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "yat/persistence/query.hpp"

namespace {

using namespace yat::persistence;
namespace p = yat::persistence::pred;

// Serves a row from a map. A column that is missing gives a null pointer, while one that holds SQL
// NULL gives a pointer to an empty SqlValue, so the evaluator sees the difference.
class MapRow final : public RowAccess {
public:
    MapRow(KeyId key, std::map<std::string, SqlValue> values) : key_(key), values_(std::move(values)) {}
    KeyId key() const override { return key_; }
    // The pointer leads into the map, so it is good for as long as the row exists.
    const SqlValue* column_value(std::string_view column) const override {
        auto found = values_.find(std::string(column));
        return found == values_.end() ? nullptr : &found->second;
    }

private:
    KeyId key_;
    std::map<std::string, SqlValue> values_;
};

// Spelled out so that a failed comparison prints words instead of enum numbers.
const char* name(Truth t) { return t == Truth::True ? "true" : t == Truth::False ? "false" : "undecided"; }

TEST(EvaluatePredicate, ThreeValuedLogic) {
    // The column called "null" holds a NULL, while "absent" is left out altogether. The latitude
    // is text on purpose, for the box case.
    const MapRow row(7, {{"n", 1}, {"null", SqlValue()}, {"title", "Hello World"}, {"r", 2.0}, {"lat", "north"},
                         {"lon", 5.0}});
    // Comparing 3 with NULL cannot be decided; together with the two below it supplies the
    // operands for the and, or and not cases.
    const Predicate undecided = p::Eq{3, "null"};
    const Predicate yes = p::True{};
    const Predicate no = p::Eq{2, "n"};
    // Eq and Ne against a null operand act as a null test and are decided, and an absent column
    // counts as null there. Eq and in_values keep 1 and 1.0 apart, but Between compares across
    // integers and reals. A text latitude makes the box false, not undecided. Sql and Matches
    // evaluate to true here.
    struct Case {
        const char* what;
        Predicate predicate;
        Truth expected;
    } cases[] = {
        {"eq on null", undecided, Truth::Undecided},
        {"not of undecided", !Predicate(undecided), Truth::Undecided},
        {"undecided or true", Predicate(undecided) || Predicate(yes), Truth::True},
        {"undecided and false", Predicate(undecided) && Predicate(no), Truth::False},
        {"undecided or false", Predicate(undecided) || Predicate(no), Truth::Undecided},
        {"eq null on null", p::Eq{SqlValue(), "null"}, Truth::True},
        {"eq null on absent", p::Eq{SqlValue(), "absent"}, Truth::True},
        {"ne null on value", p::Ne{SqlValue(), "n"}, Truth::True},
        {"int 1 eq real 1.0", p::Eq{1.0, "n"}, Truth::False},
        {"between reals on int", p::Between{0.5, 1.5, "n"}, Truth::True},
        {"gt null is true for values", p::Gt{SqlValue(), "n"}, Truth::True},
        {"in int 1 real 2.0 has real 2.0", in_values("r", {1, 2.0}), Truth::True},
        {"in int 1 real 2.0 has int 1", in_values("n", {1, 2.0}), Truth::True},
        {"in int 1 real 2.0 lacks int 2", in_values("n", {2, 1.0}), Truth::False},
        {"not in", not_in_values("n", {5}), Truth::True},
        {"contains empty", p::Contains{"", "title"}, Truth::True},
        {"contains on int", p::Contains{"", "n"}, Truth::Undecided},
        {"contains fold", p::ContainsFold{"WORLD", "title"}, Truth::True},
        {"contains is exact", p::Contains{"world", "title"}, Truth::False},
        {"starts with fold", p::StartsWithFold{"hELLO", "title"}, Truth::True},
        {"starts with", p::StartsWith{"Hello W", "title"}, Truth::True},
        {"text latitude", p::WithinBox{"lat", "lon", 0, 1, 0, 10}, Truth::False},
        {"absent column", p::Lt{3, "absent"}, Truth::Undecided},
        {"key in empty", key_in({}), Truth::False},
        {"key in", key_in({9, 7}), Truth::True},
        {"related, sql, matches", Predicate(p::Sql{"x", {}}) && Predicate(p::Matches{"x", {}}), Truth::True},
    };
    for (const auto& c : cases) EXPECT_STREQ(name(evaluate_predicate(c.predicate, row)), name(c.expected)) << c.what;
}

TEST(CompareValues, OrderAcrossClasses) {
    // Negating the NaN sets its sign bit: the list below expects -nan below minus infinity and nan
    // above plus infinity.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Ascending.
    const std::vector<SqlValue> ordered{SqlValue(), -nan, -inf, -1, -0.0, 0.0, 1, 1.5, inf, nan, "", "a", "ab", "b", Blob{},
                                        Blob{0}};
    // Comparing the 15 neighbouring pairs is enough if the order is transitive, which the property
    // test below checks.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i)
        EXPECT_TRUE(compare_values(ordered[i], ordered[i + 1]) < 0) << debug_form(ordered[i]) << " < " << debug_form(ordered[i + 1]);
    // The ordering treats 1 and 1.0 as equal although p::Eq does not, so one cannot stand in for
    // the other.
    EXPECT_TRUE(compare_values(1, 1.0) == 0);
}

// The tag chooses the type and the matching argument supplies the content. It must not be
// negative: -4 % 5 is -4 in C++, which would fall through to the blob case.
SqlValue arbitrary_value(int tag, std::int64_t i, double d, const std::string& s) {
    switch (tag % 5) {
        case 0: return SqlValue();
        case 1: return i;
        case 2: return d;
        case 3: return s;
        default: return Blob(s.begin(), s.end());
    }
}

// Sorting with a comparison that broke one of these laws could give any order, so they are checked
// over triples of mixed types.
RC_GTEST_PROP(CompareValues, IsATotalOrder, (int t1, std::int64_t i1, double d1, std::string s1, int t2, std::int64_t i2,
                                              double d2, std::string s2, int t3, std::int64_t i3, double d3, std::string s3)) {
    const SqlValue a = arbitrary_value(std::abs(t1), i1, d1, s1), b = arbitrary_value(std::abs(t2), i2, d2, s2),
                   c = arbitrary_value(std::abs(t3), i3, d3, s3);
    const bool reflexive = compare_values(a, a) == 0;
    const bool antisymmetric = (compare_values(a, b) < 0) == (compare_values(b, a) > 0);
    // An implication written as "not the premise, or the conclusion": triples that are not already
    // in order pass trivially.
    const bool transitive = !(compare_values(a, b) <= 0 && compare_values(b, c) <= 0) || compare_values(a, c) <= 0;
    RC_ASSERT(reflexive);
    RC_ASSERT(antisymmetric);
    RC_ASSERT(transitive);
}

// Writes a patch as text: "+1:x" inserts x at index 1, "-1:b" removes b from index 1, and "m2>0:c"
// moves c from index 2 to 0.
std::string ops(const KeyDiff& diff) {
    if (std::holds_alternative<KeysUnchanged>(diff)) return "unchanged";
    if (std::holds_alternative<KeysReset>(diff)) return "reset";
    std::string out;
    for (const auto& op : std::get<std::vector<DiffOp>>(diff)) {
        if (!out.empty()) out += " ";
        // The letter is 'a' plus the key, so this is readable for keys 0 to 25.
        if (auto* i = std::get_if<DiffInsert>(&op)) out += "+" + std::to_string(i->index) + ":" + char('a' + i->key);
        else if (auto* r = std::get_if<DiffRemove>(&op)) out += "-" + std::to_string(r->index) + ":" + char('a' + r->key);
        else {
            auto& m = std::get<DiffMove>(op);
            out += "m" + std::to_string(m.from) + ">" + std::to_string(m.to) + ":" + char('a' + m.key);
        }
    }
    return out;
}

// The inverse of the lettering in `ops`: "cab" becomes 2, 0, 1.
std::vector<KeyId> keys(std::string_view letters) {
    std::vector<KeyId> out;
    for (char c : letters) out.push_back(static_cast<KeyId>(c - 'a'));
    return out;
}

TEST(DiffKeys, Cases) {
    // For "ab" to "bxa" the move comes first and gives "ba", then x goes in at 1. Removals run
    // from the highest index down, so earlier ones do not shift those still to come. Turning "abc"
    // into "cba" takes more than one move and is therefore a reset.
    struct Case {
        const char *old_keys, *new_keys, *diff;
    } cases[] = {
        {"abc", "abc", "unchanged"},
        {"abc", "ac", "-1:b"},
        {"abc", "cab", "m2>0:c"},
        {"abc", "cba", "reset"},
        {"ab", "bxa", "m0>1:a +1:x"},
        {"abcd", "e", "-3:d -2:c -1:b -0:a +0:e"},
        {"", "ab", "+0:a +1:b"},
    };
    for (const auto& c : cases) {
        auto stored = keys(c.old_keys);
        EXPECT_EQ(ops(diff_keys(stored, keys(c.new_keys))), c.diff) << c.old_keys << " -> " << c.new_keys;
        // diff_keys also brings its first argument up to date, whichever kind of diff it returns,
        // so the next call can compare against it.
        EXPECT_EQ(stored, keys(c.new_keys));
    }
}

// Replays a patch in order. An index refers to the list as the operations before it have left it,
// not to the original list.
std::vector<KeyId> apply(std::vector<KeyId> list, const std::vector<DiffOp>& patch) {
    for (const auto& op : patch) {
        if (auto* i = std::get_if<DiffInsert>(&op)) list.insert(list.begin() + static_cast<std::ptrdiff_t>(i->index), i->key);
        else if (auto* r = std::get_if<DiffRemove>(&op)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(r->index));
        else {
            auto& m = std::get<DiffMove>(op);
            // The target index counts after the removal: for m2>0:c, "abc" first shrinks to "ab"
            // and then becomes "cab".
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(m.from));
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(m.to), m.key);
        }
    }
    return list;
}

// Distinct keys from a small alphabet, in a random order.
std::vector<KeyId> distinct(const std::vector<std::uint8_t>& raw) {
    // Reducing modulo 12 makes two random lists likely to share keys. The first occurrence wins:
    // 3, 15, 4 gives 3, 4, because 15 % 12 is 3 again.
    std::vector<KeyId> out;
    for (auto k : raw)
        if (std::find(out.begin(), out.end(), k % 12) == out.end()) out.push_back(k % 12);
    return out;
}

RC_GTEST_PROP(DiffKeys, PatchGivesTheNewListAndResetOnlyWhenOneMoveCannot,
              (std::vector<std::uint8_t> before, std::vector<std::uint8_t> after)) {
    const auto old_list = distinct(before), new_list = distinct(after);
    // diff_keys changes its first argument, so it gets a copy and `old_list` stays available for
    // replaying the patch.
    auto stored = old_list;
    const auto diff = diff_keys(stored, new_list);
    RC_ASSERT(stored == new_list);
    if (auto* patch = std::get_if<std::vector<DiffOp>>(&diff)) {
        RC_ASSERT(apply(old_list, *patch) == new_list);
    } else if (std::holds_alternative<KeysReset>(diff)) {
        // No single move of a surviving key turns the kept old order into the kept new order.
        std::vector<KeyId> kept_old, kept_new;
        // Both lists end up with the same surviving keys, one in the old order and one in the new,
        // so they have equal length.
        for (KeyId k : old_list)
            if (std::find(new_list.begin(), new_list.end(), k) != new_list.end()) kept_old.push_back(k);
        for (KeyId k : new_list)
            if (std::find(old_list.begin(), old_list.end(), k) != old_list.end()) kept_new.push_back(k);
        // Tries each pair of positions, at most 12 by 12. Equal positions leave the list as it is,
        // so this also shows that the two orders differ.
        for (std::size_t from = 0; from < kept_old.size(); ++from)
            for (std::size_t to = 0; to < kept_old.size(); ++to) {
                auto attempt = kept_old;
                const KeyId k = attempt[from];
                attempt.erase(attempt.begin() + static_cast<std::ptrdiff_t>(from));
                attempt.insert(attempt.begin() + static_cast<std::ptrdiff_t>(to), k);
                RC_ASSERT(attempt != kept_new);
            }
    } else {
        // The remaining outcome is KeysUnchanged, which is right just for identical lists.
        RC_ASSERT(old_list == new_list);
    }
}

}  // namespace
