/*
 * Pins down the debug text of SQL values, their strict equality and the decoding of text by way of
 * small case tables.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "yat/persistence/sql_value.hpp"

namespace {

using namespace yat::persistence;

TEST(SqlValue, DebugForms) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Whole reals keep a .0 to differ from integers. Exponents start at 1e16 and below 1e-4, so
    // 1e-4 itself prints as 0.0001.
    struct Case {
        SqlValue value;
        std::string form;
    } cases[] = {
        {SqlValue(), "Null"},
        {-5, "Int(-5)"},
        {1.0, "Real(1.0)"},
        {0.25, "Real(0.25)"},
        {-0.0, "Real(-0.0)"},
        {0.0, "Real(0.0)"},
        {1e16, "Real(1e16)"},
        {1.5e16, "Real(1.5e16)"},
        {9999999999999998.0, "Real(9999999999999998.0)"},
        {2.5e-5, "Real(2.5e-5)"},
        {1e-4, "Real(0.0001)"},
        {123.456, "Real(123.456)"},
        {0.1 + 0.2, "Real(0.30000000000000004)"},
        {-1e300, "Real(-1e300)"},
        {nan, "Real(NaN)"},
        {inf, "Real(inf)"},
        {-inf, "Real(-inf)"},
        {"a\"b\\c\nd\re\tf", "Text(\"a\\\"b\\\\c\\nd\\re\\tf\")"},
        {std::string("\x01\x1b\x7f", 3), "Text(\"\\u{1}\\u{1b}\\u{7f}\")"},
        {"\xC2\x85\xC3\xA9'", "Text(\"\\u{85}\xC3\xA9'\")"},
        {Blob{1, 2, 255}, "Blob([1, 2, 255])"},
        {Blob{}, "Blob([])"},
    };
    for (const auto& c : cases) EXPECT_EQ(debug_form(c.value), c.form);
}

TEST(SqlValue, ExactEquality) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Types are never converted: integer 1 differs from real 1.0. Reals compare numerically, so
    // both zeros are equal and NaN differs from itself.
    struct Case {
        SqlValue a, b;
        bool equal;
    } cases[] = {
        {-0.0, 0.0, true},       {nan, nan, false},      {1, 1.0, false},
        {SqlValue(), SqlValue(), true}, {"a", "a", true}, {"a", Blob{'a'}, false},
        {Blob{1}, Blob{1}, true}, {7, 7, true},          {7, 8, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(values_equal(c.a, c.b), c.equal) << debug_form(c.a) << " vs " << debug_form(c.b);
    std::vector<SqlValue> left{1, "x"}, right{1, "x"}, shorter{1};
    EXPECT_TRUE(values_equal(left, right));
    // A matching prefix is not enough; lengths must agree.
    EXPECT_FALSE(values_equal(left, shorter));
}

TEST(SqlValue, IntoText) {
    EXPECT_EQ(*value_into_text("t"), "t");
    // An integer is refused, not turned into text.
    auto failed = value_into_text(5);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "Decode: expected TEXT, found Int(5)");
}

}  // namespace
