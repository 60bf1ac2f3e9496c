/*
 * Judges a predicate against one row in memory, using three-valued logic in which Undecided plays
 * the part of SQL's NULL. evaluate_predicate walks the tree, reads columns through RowAccess and
 * combines the partial answers with and_of and or_of. Relations, raw SQL and full-text matches are
 * not tested here; they count as True. compare_values supplies the ordering for range tests, and
 * list predicates depend on their values having been sorted by it beforehand.
 */
#include <algorithm>
#include <bit>

#include "yat/base/text_case.hpp"
#include "yat/persistence/query.hpp"

namespace yat::persistence {

namespace {

// Ranks values of different types as SQLite sorts them: NULL, numbers, text, blobs. Int and Real
// share a class so that 1 and 1.5 are compared by value.
int value_class(const SqlValue& v) {
    switch (v.tag()) {
        case SqlTag::Null: return 0;
        case SqlTag::Int:
        case SqlTag::Real: return 1;
        case SqlTag::Text: return 2;
        case SqlTag::Blob: return 3;
    }
    return 0;
}

// IEEE 754 total order as a signed integer key: negatives have their magnitude
// bits flipped so that larger magnitudes sort lower.
std::int64_t total_order_key(double d) {
    // Every double gets a place, NaN included, which plain < cannot give and sorting needs. The
    // key of 0.0 is 0 and that of -0.0 is -1, so negative zero sorts just below zero.
    auto bits = std::bit_cast<std::int64_t>(d);
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

// Bytes compare as unsigned, so non-ASCII UTF-8 sorts after ASCII, and a string sorts after its
// own prefix: "a" before "ab".
std::weak_ordering compare_bytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

Truth from(bool b) { return b ? Truth::True : Truth::False; }
// A column the row cannot supply and a column holding NULL are treated alike.
bool missing(const SqlValue* v) { return !v || v->is_null(); }

// False outweighs Undecided, as in SQL: whatever the unknown side turns out to be, the conjunction
// fails. In or_of, True takes that role.
Truth and_of(Truth a, Truth b) {
    if (a == Truth::False || b == Truth::False) return Truth::False;
    if (a == Truth::Undecided || b == Truth::Undecided) return Truth::Undecided;
    return Truth::True;
}
Truth or_of(Truth a, Truth b) {
    if (a == Truth::True || b == Truth::True) return Truth::True;
    if (a == Truth::Undecided || b == Truth::Undecided) return Truth::Undecided;
    return Truth::False;
}

// Both bounds are inclusive. A value that is present but not a number is False, not Undecided, and
// NaN fails both comparisons.
Truth within(const SqlValue* v, double low, double high) {
    if (missing(v)) return Truth::Undecided;
    double d;
    if (auto* i = v->as_int()) d = static_cast<double>(*i);
    else if (auto* r = v->as_real()) d = *r;
    else return Truth::False;
    return from(low <= d && d <= high);
}

}  // namespace

std::weak_ordering compare_values(const SqlValue& a, const SqlValue& b) {
    const int ca = value_class(a), cb = value_class(b);
    if (ca != cb) return ca <=> cb;
    switch (ca) {
        case 0: return std::weak_ordering::equivalent;
        case 1: {
            // Two integers are compared as integers, since a double can't tell 9007199254740993
            // from 9007199254740992. Only mixed or real pairs go through double.
            if (a.as_int() && b.as_int()) return *a.as_int() <=> *b.as_int();
            const double x = a.as_int() ? static_cast<double>(*a.as_int()) : *a.as_real();
            const double y = b.as_int() ? static_cast<double>(*b.as_int()) : *b.as_real();
            return total_order_key(x) <=> total_order_key(y);
        }
        case 2: return compare_bytes(*a.as_text(), *b.as_text());
        default: {
            const auto& x = *a.as_blob();
            const auto& y = *b.as_blob();
            return compare_bytes(std::string_view(reinterpret_cast<const char*>(x.data()), x.size()),
                                 std::string_view(reinterpret_cast<const char*>(y.data()), y.size()));
        }
    }
}

// Requires a list sorted by compare_values. The search finds the first entry of equal rank, then
// the loop walks all entries of that rank, because ranking equal is not enough: values_equal has
// the last word. An empty list gives false.
bool value_list_contains(const std::vector<SqlValue>& sorted, const SqlValue& value) {
    auto at = std::lower_bound(sorted.begin(), sorted.end(), value,
                               [](const SqlValue& e, const SqlValue& v) { return compare_values(e, v) < 0; });
    for (; at != sorted.end() && compare_values(*at, value) == 0; ++at)
        if (values_equal(*at, value)) return true;
    return false;
}

Truth evaluate_predicate(const Predicate& predicate, const RowAccess& row) {
    return std::visit(
        [&](const auto& p) -> Truth {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, pred::True> || std::is_same_v<P, pred::Related> ||
                          std::is_same_v<P, pred::Sql> || std::is_same_v<P, pred::Matches>) {
                return Truth::True;
            } else if constexpr (std::is_same_v<P, pred::Eq> || std::is_same_v<P, pred::Ne>) {
                constexpr bool eq = std::is_same_v<P, pred::Eq>;
                const SqlValue* v = row.column_value(p.column);
                // One comparison serves both operators. For Ne against null with a value present,
                // eq and missing are both false, which makes the answer True; Eq gives False for
                // the same row.
                if (p.value.is_null()) return from(eq == missing(v));
                if (missing(v)) return Truth::Undecided;
                // The same trick: for 3 against 5, values_equal is false, so Ne yields True and Eq
                // yields False.
                return from(values_equal(*v, p.value) == eq);
            } else if constexpr (std::is_same_v<P, pred::Lt> || std::is_same_v<P, pred::Le> ||
                                 std::is_same_v<P, pred::Gt> || std::is_same_v<P, pred::Ge>) {
                const SqlValue* v = row.column_value(p.column);
                if (missing(v)) return Truth::Undecided;
                const auto c = compare_values(*v, p.value);
                if constexpr (std::is_same_v<P, pred::Lt>) return from(c < 0);
                else if constexpr (std::is_same_v<P, pred::Le>) return from(c <= 0);
                else if constexpr (std::is_same_v<P, pred::Gt>) return from(c > 0);
                else return from(c >= 0);
            } else if constexpr (std::is_same_v<P, pred::Contains> || std::is_same_v<P, pred::ContainsFold>) {
                const SqlValue* v = row.column_value(p.column);
                // Anything but text is Undecided, whether the column is missing or holds a number.
                // An empty needle is found in any text.
                if (!v || !v->as_text()) return Truth::Undecided;
                if constexpr (std::is_same_v<P, pred::Contains>)
                    return from(v->as_text()->find(p.needle) != std::string::npos);
                else
                    return from(lower_case(*v->as_text()).find(lower_case(p.needle)) != std::string::npos);
            } else if constexpr (std::is_same_v<P, pred::StartsWith> || std::is_same_v<P, pred::StartsWithFold>) {
                const SqlValue* v = row.column_value(p.column);
                if (!v || !v->as_text()) return Truth::Undecided;
                if constexpr (std::is_same_v<P, pred::StartsWith>) return from(v->as_text()->starts_with(p.prefix));
                else return from(lower_case(*v->as_text()).starts_with(lower_case(p.prefix)));
            } else if constexpr (std::is_same_v<P, pred::Between>) {
                const SqlValue* v = row.column_value(p.column);
                if (missing(v)) return Truth::Undecided;
                // Inclusive at both ends, so 5 lies between 1 and 5. When low exceeds high, no
                // value passes.
                return from(compare_values(*v, p.low) >= 0 && compare_values(*v, p.high) <= 0);
            } else if constexpr (std::is_same_v<P, pred::In> || std::is_same_v<P, pred::NotIn>) {
                const SqlValue* v = row.column_value(p.column);
                if (missing(v)) return Truth::Undecided;
                // The null check above comes first, so a missing value is Undecided for NotIn as
                // well and does not pass as absent from the list.
                return from(value_list_contains(p.values, *v) == std::is_same_v<P, pred::In>);
            } else if constexpr (std::is_same_v<P, pred::KeyIn>) {
                // Binary search is valid only on ascending keys, which key_in provides.
                return from(std::binary_search(p.keys.begin(), p.keys.end(), row.key()));
            } else if constexpr (std::is_same_v<P, pred::And> || std::is_same_v<P, pred::Or>) {
                const Truth left = evaluate_predicate(*p.left, row);
                const Truth right = evaluate_predicate(*p.right, row);
                return std::is_same_v<P, pred::And> ? and_of(left, right) : or_of(left, right);
            } else if constexpr (std::is_same_v<P, pred::Not>) {
                const Truth inner = evaluate_predicate(*p.inner, row);
                // Negating an unknown leaves it unknown, so a row with a missing column passes
                // neither a test nor its negation.
                return inner == Truth::Undecided ? inner : from(inner == Truth::False);
            } else {
                static_assert(std::is_same_v<P, pred::WithinBox>);
                // A latitude outside the box makes the result False even if the longitude is
                // missing; a latitude inside it with no longitude is Undecided.
                return and_of(within(row.column_value(p.latitude_column), p.min_latitude, p.max_latitude),
                              within(row.column_value(p.longitude_column), p.min_longitude, p.max_longitude));
            }
        },
        predicate.node);
}

}  // namespace yat::persistence
