// NUMBER, DATETIME and the number formatter hook on framework bundles, with real ICU
// data (CLDR 42: fr groups with U+202F, en puts U+202F before AM/PM).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "functions/datetime_function.hpp"
#include "functions/number_functions.hpp"
#include "yat/localization/decimal.hpp"

namespace yat::localization {
namespace {

using fluent::Args;
using fluent::Value;

// Formats FTL snippets through framework bundles and compares the exact text, then calls the
// functions behind NUMBER and DATETIME directly where a text would hide the value. format_in wraps
// a pattern as message m, formats it in the given locale and passes the result through strip,
// which deletes the isolation marks U+2068 and U+2069 so that expected texts can be written
// plainly. datetime_of does the same service for DATETIME, returning the date and time value
// itself. The remaining tests cover percent signs, plain decimal formatting and what a bundle
// keeps between calls.
std::string strip(std::string s) {
    for (std::string_view mark : {"\u2068", "\u2069"})
        for (std::size_t at; (at = s.find(mark)) != std::string::npos;) s.erase(at, mark.size());
    return s;
}

// Formats the pattern `source` as the value of a message in a bundle of `locale`.
std::string format_in(std::string_view locale, std::string_view source, const Args& args = {}) {
    // `locale` has to be a tag that parses, because the optional is dereferenced unchecked.
    fluent::Bundle bundle = make_framework_bundle(*fluent::LanguageIdentifier::parse(locale));
    bundle.add_resource(std::make_shared<fluent::Resource>(fluent::parse_resource("m = " + std::string(source))));
    // A pattern that does not parse leaves no message m, which is reported as "<junk>" so that a
    // case can expect it.
    const fluent::Entry* m = bundle.message("m");
    if (!m) return "<junk>";
    return strip(bundle.format_pattern(*m->value, &args));
}

// Every case of a table gets an argument n, even when its source does not mention it; `$missing`
// is therefore the absent one.
Args with_n(double n) {
    Args a;
    a.set("n", fluent::number(n));
    return a;
}

TEST(NumberFunction, OptionsShapeTheDigits) {
    struct Case {
        const char* source;
        double n;
        const char* expected;
    };
    // Rounding takes the shortest decimal text of the double and sends ties to the even digit: 2.5
    // gives 2, 3.5 gives 4, and 2.675 gives 2.68 although the stored binary value lies just below
    // the tie. Percent scales first, so 0.125 becomes 12.5 and then 12. Significant digits win
    // over fraction digits, and a nested NUMBER passes its options on, hence "1.00". Integer
    // digits are limited to 21, shown as seven groups of three.
    const Case cases[] = {
        {"{ $n }", 1234.5678, "1,234.568"},
        {"{ NUMBER($n, maximumFractionDigits: 0) }", 2.5, "2"},
        {"{ NUMBER($n, maximumFractionDigits: 0) }", 3.5, "4"},
        {"{ NUMBER($n, maximumFractionDigits: 3) }", 1.2999, "1.3"},
        {"{ NUMBER($n, maximumFractionDigits: 2) }", 2.675, "2.68"},
        {"{ NUMBER($n, style: \"percent\") }", 0.125, "12%"},
        {"{ NUMBER($n, style: \"percent\", minimumFractionDigits: 1) }", 0.125, "12.5%"},
        {"{ NUMBER($n, minimumFractionDigits: 2) }", 0.5, "0.50"},
        {"{ NUMBER($n, minimumIntegerDigits: 3) }", 5, "005"},
        {"{ NUMBER($n, minimumIntegerDigits: 0) }", 5, "5"},
        {"{ NUMBER($n, maximumSignificantDigits: 2) }", 123.456, "120"},
        {"{ NUMBER($n, maximumSignificantDigits: 2) }", 99.9, "100"},
        {"{ NUMBER($n, minimumSignificantDigits: 3) }", 5, "5.00"},
        {"{ NUMBER($n, maximumSignificantDigits: 3, maximumFractionDigits: 0) }", 1.2345, "1.23"},
        {"{ NUMBER($n, maximumSignificantDigits: -5) }", 123, "100"},  // negative reads as 0, then as 1
        {"{ NUMBER($n, useGrouping: \"false\") }", 1234567, "1234567"},
        {"{ NUMBER($n, useGrouping: \"no\") }", 1234567, "1,234,567"},
        {"{ NUMBER($n, useGrouping: 0) }", 1234567, "1,234,567"},  // a number is not a text option
        {"{ NUMBER($n, style: \"currency\", currency: \"EUR\") }", 12.5, "12.5"},
        {"{ NUMBER($n, maximumFractionDigits: \"1\") }", 1.25, "1.25"},  // a text is not a digit option
        {"{ NUMBER(\"1e3\") }", 0, "1,000"},
        {"{ NUMBER(\"+2.5\") }", 0, "2.5"},
        {"{ NUMBER(\" 1\") }", 0, "NUMBER()"},
        {"{ NUMBER(\"x\") }", 0, "NUMBER()"},
        {"{ NUMBER() }", 0, "NUMBER()"},
        {"{ NUMBER($missing) }", 0, "NUMBER()"},
        {"{ NUMBER(NUMBER($n, minimumFractionDigits: 2), maximumFractionDigits: 2) }", 1, "1.00"},
        {"{ 1.50 }", 0, "1.50"},
        {"{ $n }", -0.0, "-0"},
        {"{ $n }", 1e21, "1,000,000,000,000,000,000,000"},
        // Significant digits are clamped to 21 (a digit count of 10^18 asks for no
        // such number of zeros), fraction digits to 20.
        {"{ NUMBER($n, minimumSignificantDigits: 1000000000000000000) }", 5, "5.00000000000000000000"},
        {"{ NUMBER($n, maximumSignificantDigits: 1000000000000000000) }", 0.1, "0.1"},
        {"{ NUMBER($n, minimumFractionDigits: 1000000000000000000) }", 1, "1.00000000000000000000"},
        {"{ NUMBER($n, minimumIntegerDigits: 1000000000000000000) }", 1, "000,000,000,000,000,000,001"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_in("en", c.source, with_n(c.n)), c.expected) << c.source << " " << c.n;
}

// A literal longer than any number's text is refused unread, one at the bound is
// read; a literal of NUMBER or DATETIME is read at its first formatting only, and
// the later ones show the same.
TEST(NumberFunction, LongLiteralsAreRefusedAndLiteralsAreReadOnce) {
    // Exactly max_number_text characters: two for "0.", max_number_text - 3 zeros and the final 1.
    // It is read as a tiny number and shows as "0" at the default three fraction digits.
    const std::string tiny = "0." + std::string(max_number_text - 3, '0') + "1";
    struct Case {
        std::string source;
        const char* expected;
    };
    // The second case inserts one more zero after the point, which makes the text one character
    // too long, so the call falls back to "NUMBER()".
    const Case cases[] = {
        {"{ NUMBER(\"" + tiny + "\") }", "0"},
        {"{ NUMBER(\"" + tiny.substr(0, 2) + '0' + tiny.substr(2) + "\") }", "NUMBER()"},
        {"{ NUMBER(\"" + std::string(max_number_text + 1, '9') + "\") }", "NUMBER()"},
        {"{ NUMBER(\"" + std::string(1 << 20, '9') + "\") }", "NUMBER()"},
        {"{ NUMBER(\"12.5\", minimumFractionDigits: 2) }", "12.50"},
        {"{ DATETIME(\"2024-05-17\", dateStyle: \"long\") }", "May 17, 2024"},
        {"{ DATETIME(\" 2024-05-17T14:30:05 \") }", "May 17, 2024, 2:30\u202FPM"},
        {"{ DATETIME(\"" + std::string(1000, '2') + "\") }", nullptr},  // as written
    };
    for (const Case& c : cases) {
        fluent::Bundle bundle = make_framework_bundle(*fluent::LanguageIdentifier::parse("en"));
        bundle.add_resource(std::make_shared<fluent::Resource>(fluent::parse_resource("m = " + c.source)));
        // A null `expected` stands for the argument itself, since DATETIME gives back a text that
        // it cannot read.
        const std::string expected = c.expected ? c.expected : std::string(1000, '2');
        for (int time = 0; time < 3; ++time)
            EXPECT_EQ(strip(bundle.format_pattern(*bundle.message("m")->value, nullptr)), expected)
                << c.source.substr(0, 60) << " at time " << time;
        // One kept value after three formattings, also for the refused literals: the refusal is
        // remembered as well, and a long text is not examined again.
        EXPECT_EQ(bundle.kept_value_count(), 1u) << c.source.substr(0, 60);
    }
}

TEST(NumberFunction, NonFiniteNumbersUseThePlainText) {
    // Neither the locale nor the percent style touches these texts: no sign is added and nothing
    // is grouped.
    EXPECT_EQ(format_in("en", "{ $n }", with_n(std::numeric_limits<double>::infinity())), "inf");
    EXPECT_EQ(format_in("en", "{ NUMBER($n, style: \"percent\") }", with_n(-std::numeric_limits<double>::infinity())), "-inf");
    EXPECT_EQ(format_in("fr", "{ $n }", with_n(std::nan(""))), "NaN");
}

TEST(NumberFunction, LocaleOfTheBundle) {
    struct Case {
        const char* locale;
        const char* source;
        double n;
        const char* expected;
    };
    // The percent sign follows both the locale and the digits it stands beside. "ar" writes
    // Arabic-Indic digits and takes U+066A, whereas "ar-MA" writes Latin digits and takes "%".
    // "fr" puts U+202F before the sign and "fr-CH" puts nothing.
    const Case cases[] = {
        {"fr", "{ $n }", 1234.5, "1\u202F234,5"},
        {"fr", "{ NUMBER($n, style: \"percent\") }", 0.5, "50\u202F%"},
        {"fr-CH", "{ NUMBER($n, style: \"percent\") }", 0.5, "50%"},
        {"de", "{ $n }", 1234.5678, "1.234,568"},
        {"de", "{ NUMBER($n, style: \"percent\") }", 0.5, "50\u00A0%"},
        {"tr", "{ NUMBER($n, style: \"percent\") }", 0.5, "%50"},
        {"ar", "{ NUMBER($n, style: \"percent\") }", 0.5, "\u0665\u0660\u066A"},
        {"ar-MA", "{ NUMBER($n, style: \"percent\") }", 0.5, "50%"},
        {"ja", "{ $n }", 1234.5, "1,234.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_in(c.locale, c.source, with_n(c.n)), c.expected) << c.locale << " " << c.source;
}

TEST(PercentAffixes, ByLocaleAndDigits) {
    struct Case {
        const char* locale;
        const char* digits;
        const char* prefix;
        const char* suffix;
    };
    // The digits are an argument because "ar" picks its sign by them: U+066A after Arabic-Indic
    // digits, "%" after "12". A region counts only directly after the language, so "fr-Latn-CH" is
    // treated as plain fr, while an underscore works as a separator in "de_LI". The match is
    // case-sensitive, and "FR", like any locale without a rule of its own here, gets a bare "%"
    // suffix.
    const Case cases[] = {
        {"fr-FR", "12", "", "\u202F%"}, {"fr-CH", "12", "", "%"},           {"fr-Latn-CH", "12", "", "\u202F%"},
        {"de-CH", "12", "", "%"},       {"de_LI", "12", "", "%"},           {"de-DE", "12", "", "\u00A0%"},
        {"sv", "12", "", "\u00A0%"},    {"tr", "12", "%", ""},              {"eu", "12", "%\u00A0", ""},
        {"ar", "\u0661\u0662", "", "\u066A"}, {"ar", "12", "", "%"},        {"en-US", "12", "", "%"},
        {"FR", "12", "", "%"},          {"", "12", "", "%"},                {"fil", "12", "", "%"},
    };
    for (const Case& c : cases) {
        const auto [prefix, suffix] = percent_affixes(c.locale, c.digits);
        EXPECT_EQ(prefix, c.prefix) << c.locale;
        EXPECT_EQ(suffix, c.suffix) << c.locale;
    }
}

TEST(FormatDecimal, RoundsTheShortestDecimalAndPads) {
    struct Case {
        const char* locale;
        double value;
        std::size_t digits;
        std::string expected;
    };
    // An empty tag or one that does not parse, such as "en--US", selects the plain form, with a
    // point and no grouping. The digit limit differs between the two paths: 25 digits are cut to
    // 20 for "en" but padded in full for the empty tag. The value 0.125 at two digits is a tie and
    // goes to the even 0.12.
    const Case cases[] = {
        {"en", 1234.5, 2, "1,234.50"},
        {"en", 1234.5, 0, "1,234"},
        {"en", 2.5, 0, "2"},
        {"en", 3.5, 0, "4"},
        {"en", 2.675, 2, "2.68"},
        {"en", 0.125, 2, "0.12"},
        {"en", 0.1, 25, "0.10000000000000000000"},
        {"fr", 1234.5, 1, "1\u202F234,5"},
        {"en", std::numeric_limits<double>::infinity(), 2, "inf"},
        {"fr", -std::numeric_limits<double>::infinity(), 2, "-inf"},
        {"", 1234.5, 2, "1234.50"},
        {"en--US", 1234.5, 2, "1234.50"},
        {"", 0.5, 25, "0.5000000000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_decimal_in(c.locale, c.value, c.digits), c.expected) << c.locale << " " << c.value;
    // 65535 is the largest digit count accepted; the length adds two characters for "1.", and one
    // digit more panics instead of being clamped.
    EXPECT_EQ(format_decimal_in("", 1, 65535).size(), 65537u);
    EXPECT_THROW(format_decimal_in("", 1, 65536), Panic);
}

// DATETIME's value for an argument, or nothing when the argument came back unchanged.
std::optional<FluentDateTime> datetime_of(Value argument, Args named = {}) {
    const Value v[] = {argument};
    const Value result = datetime_function(v, named);
    // A result that holds a Custom must be a FluentDateTime. The cast is to a reference, so
    // another type throws std::bad_cast and fails the test.
    if (const auto* custom = std::get_if<fluent::Custom>(&result))
        return dynamic_cast<const FluentDateTime&>(custom->get());
    // Otherwise the argument must have come back as it was. Checking it here means that cases
    // marked `unchanged` need nothing beyond the empty optional.
    EXPECT_EQ(result, argument);
    return std::nullopt;
}

TEST(DatetimeFunction, ReadsTextsAndSeconds) {
    using L = DateTimeLength;
    const auto medium = std::optional<L>(L::Medium), short_ = std::optional<L>(L::Short), none = std::optional<L>();
    struct Case {
        Value argument;
        std::optional<CivilDate> date;
        std::optional<WallTime> time;
        std::optional<L> date_style, time_style;
        bool unchanged = false;
    };
    // Seconds are cut toward zero: -1.9 becomes -1, which is 23:59:59 on the day before the epoch,
    // where rounding down would give 23:59:58. Texts are checked field by field, not against the
    // calendar, so 30 February is kept but month 13 and hour 24 are not. The limits step by 8
    // because doubles of that size are 8 apart, which is why the last accepted time ends in 52.
    // The literal 9223372036854775807.0 rounds up to 2^63, just outside the signed 64-bit range.
    const Case cases[] = {
        {fluent::number(0), CivilDate{1970, 1, 1}, WallTime{0, 0, 0}, medium, short_},
        {fluent::number(-1), CivilDate{1969, 12, 31}, WallTime{23, 59, 59}, medium, short_},
        {fluent::number(1.9), CivilDate{1970, 1, 1}, WallTime{0, 0, 1}, medium, short_},
        {fluent::number(-1.9), CivilDate{1969, 12, 31}, WallTime{23, 59, 59}, medium, short_},
        {std::string("2024-05-17T14:30"), CivilDate{2024, 5, 17}, WallTime{14, 30, 0}, medium, short_},
        {std::string("\u00A0 2024-05-17 14:30:05\n"), CivilDate{2024, 5, 17}, WallTime{14, 30, 5}, medium, short_},
        {std::string("2024-05-17"), CivilDate{2024, 5, 17}, std::nullopt, medium, none},
        {std::string("14:30"), std::nullopt, WallTime{14, 30, 0}, none, short_},
        {std::string("2023-02-30"), CivilDate{2023, 2, 30}, std::nullopt, medium, none},
        {std::string("2024-5-17"), {}, {}, {}, {}, true},
        {std::string("2024-05-17T14:30Z"), {}, {}, {}, {}, true},
        {std::string("20240517"), {}, {}, {}, {}, true},
        {std::string("24:00"), {}, {}, {}, {}, true},
        {std::string("2024-13-01"), {}, {}, {}, {}, true},
        {std::string("14:30:05:01"), {}, {}, {}, {}, true},
        {fluent::number(std::numeric_limits<double>::infinity()), {}, {}, {}, {}, true},
        {fluent::None{}, {}, {}, {}, {}, true},
        // A year past 32 bits stays a number: both sides of the limit, the ends of
        // the 64-bit range and far beyond it.
        {fluent::number(67767976233532800.0 - 8), CivilDate{2147483647, 12, 31}, WallTime{23, 59, 52}, medium, short_},
        {fluent::number(67767976233532800.0), {}, {}, {}, {}, true},
        {fluent::number(-67768100567971200.0), CivilDate{-2147483648, 1, 1}, WallTime{0, 0, 0}, medium, short_},
        {fluent::number(-67768100567971200.0 - 8), {}, {}, {}, {}, true},
        {fluent::number(9223372036854775807.0), {}, {}, {}, {}, true},
        {fluent::number(-9223372036854775808.0), {}, {}, {}, {}, true},
        {fluent::number(1e300), {}, {}, {}, {}, true},
        {fluent::number(-1e300), {}, {}, {}, {}, true},
    };
    for (const Case& c : cases) {
        // The trace names the variant alternative by its index and adds the text if there is one,
        // since many cases share the same expected fields.
        SCOPED_TRACE(::testing::PrintToString(c.argument.index()) + " " +
                     (std::holds_alternative<std::string>(c.argument) ? std::get<std::string>(c.argument) : std::string()));
        const std::optional<FluentDateTime> value = datetime_of(c.argument);
        // Has to be an ASSERT: a case that expects a value and gets none would otherwise be
        // skipped by the next line after one failure, and the reverse would compare empty fields.
        ASSERT_EQ(value.has_value(), !c.unchanged);
        if (!value) continue;
        EXPECT_EQ(value->date, c.date);
        EXPECT_EQ(value->time, c.time);
        EXPECT_EQ(value->date_style, c.date_style);
        EXPECT_EQ(value->time_style, c.time_style);
    }
    EXPECT_EQ(datetime_of(fluent::number(0))->debug(),
              "FluentDateTime { date: (1970, 1, 1), time: (0, 0, 0), date_style: Medium, time_style: Short }");
}

TEST(DatetimeFunction, StyleOptions) {
    struct Case {
        const char* date_style;
        std::optional<DateTimeLength> expected;
    };
    // "full" has no length of its own and becomes Long. "none" removes the date part, while an
    // unknown word, including one in the wrong case, leaves the default Medium.
    const Case cases[] = {{"full", DateTimeLength::Long}, {"long", DateTimeLength::Long},
                          {"medium", DateTimeLength::Medium}, {"short", DateTimeLength::Short},
                          {"none", std::nullopt}, {"LONG", DateTimeLength::Medium}, {"bogus", DateTimeLength::Medium}};
    for (const Case& c : cases) {
        Args named;
        named.set("dateStyle", std::string(c.date_style));
        EXPECT_EQ(datetime_of(std::string("2024-05-17"), named)->date_style, c.expected) << c.date_style;
    }
    // A number is no text option, so it is ignored just like an unknown word, as `useGrouping: 0`
    // is for NUMBER.
    Args number_style;
    number_style.set("dateStyle", fluent::number(1));
    EXPECT_EQ(datetime_of(std::string("2024-05-17"), number_style)->date_style, DateTimeLength::Medium);
}

TEST(DatetimeFunction, TextsInMessages) {
    struct Case {
        const char* locale;
        const char* source;
        const char* expected;
    };
    // Without options the date is medium and the time short. A long date is joined to the time
    // with "at", a medium one with a comma. 30 February is no real day and cannot go to the
    // formatter, so its plain form appears, as it does when both styles are "none". A DATETIME
    // value passed to DATETIME comes back unchanged, so the outer "long" has no effect, unlike
    // with nested NUMBER calls.
    const Case cases[] = {
        {"en", "{ DATETIME(0) }", "Jan 1, 1970, 12:00\u202FAM"},
        {"en", "{ DATETIME(\"2024-05-17T14:30:05\", dateStyle: \"long\", timeStyle: \"medium\") }",
         "May 17, 2024 at 2:30:05\u202FPM"},
        {"en", "{ DATETIME(\"2024-05-17\", dateStyle: \"short\") }", "5/17/2024"},
        {"en", "{ DATETIME(\"14:30\") }", "2:30\u202FPM"},
        {"en", "{ DATETIME(\"1000-01-01\") }", "Jan 1, 1000"},  // Gregorian rules for every year
        {"de", "{ DATETIME(\"2024-05-17T14:30\", dateStyle: \"long\") }", "17. Mai 2024 um 14:30"},
        {"ja", "{ DATETIME(\"2024-05-17\") }", "2024年5月17日"},
        {"en", "{ DATETIME(\"2023-02-30\") }", "2023-02-30"},
        {"en", "{ DATETIME(\"2024-05-17 14:30\", dateStyle: \"none\", timeStyle: \"none\") }", "2024-05-17 14:30"},
        {"en", "{ DATETIME(\"2024-5-17\") }", "2024-5-17"},
        {"en", "{ DATETIME() }", "DATETIME()"},
        {"en", "{ DATETIME(DATETIME(\"2024-05-17\", dateStyle: \"short\"), dateStyle: \"long\") }", "5/17/2024"},
        {"en", "{ DATETIME(1e300) }", "<junk>"},  // FTL has no exponents
    };
    for (const Case& c : cases) EXPECT_EQ(format_in(c.locale, c.source), c.expected) << c.locale << " " << c.source;
    // A value this large cannot be written in FTL, so it goes straight to the function, which
    // returns it unchanged.
    const Value big[] = {fluent::number(1e300)};
    EXPECT_EQ(datetime_function(big, {}), big[0]);
}

TEST(DatetimeFunction, PlainForm) {
    struct Case {
        std::optional<CivilDate> date;
        std::optional<WallTime> time;
        const char* expected;
    };
    // Seconds appear only when they are not zero: 14:30:00 is written "14:30". The year is padded
    // to four characters with its sign included, so -7 becomes "-007", and a longer year is
    // written whole.
    const Case cases[] = {
        {CivilDate{2024, 5, 17}, WallTime{14, 30, 0}, "2024-05-17 14:30"},
        {std::nullopt, WallTime{14, 30, 5}, "14:30:05"},
        {CivilDate{7, 1, 2}, std::nullopt, "0007-01-02"},
        {CivilDate{-7, 1, 2}, std::nullopt, "-007-01-02"},
        {CivilDate{123456, 1, 2}, std::nullopt, "123456-01-02"},
    };
    for (const Case& c : cases) {
        FluentDateTime v;
        v.date = c.date;
        v.time = c.time;
        EXPECT_EQ(plain_date_time_text(v), c.expected);
        EXPECT_EQ(v.text_threadsafe(), c.expected);
    }
}

TEST(DatetimeFunction, FormattersAreBuiltOncePerBundleAndLengths) {
    fluent::Bundle bundle = make_framework_bundle(*fluent::LanguageIdentifier::parse("en"));
    // a and b differ in their values but ask for the same lengths, so they should share one
    // formatter; c asks for no lengths.
    bundle.add_resource(std::make_shared<fluent::Resource>(fluent::parse_resource(
        "a = { DATETIME(\"2024-05-17T14:30\", dateStyle: \"long\", timeStyle: \"short\") }\n"
        "b = { DATETIME(\"2000-01-01T00:00\", dateStyle: \"long\", timeStyle: \"short\") }\n"
        "c = { DATETIME(\"2000-01-01T00:00\", dateStyle: \"none\", timeStyle: \"none\") }")));
    // No strip here: a pattern that is one lone placeable comes back without isolation marks.
    auto format = [&](const char* id) { return bundle.format_pattern(*bundle.message(id)->value, nullptr); };
    EXPECT_EQ(format("a"), "May 17, 2024 at 2:30\u202FPM");
    EXPECT_EQ(bundle.formatter_cache().entry_count(), 1u);
    EXPECT_EQ(format("b"), "January 1, 2000 at 12:00\u202FAM");
    EXPECT_EQ(format("c"), "2000-01-01 00:00");  // no lengths: no formatter, nothing stored
    EXPECT_EQ(bundle.formatter_cache().entry_count(), 1u);
}

}  // namespace
}  // namespace yat::localization
