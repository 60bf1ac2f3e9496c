/*
 * Turns one DATETIME argument into a FluentDateTime and later writes that value as text.
 * datetime_function reads a text or a count of seconds, fills the date, the time or both, and
 * picks a style for the halves that are present; formatting waits until the value is written.
 * date_time_text then converts the fields to milliseconds since 1970 and runs them through an ICU
 * formatter cached by the pair of styles. When a field is out of range or ICU gives no result,
 * plain_date_time_text writes the fields with fixed punctuation, so parsing may accept dates that
 * ICU must not be handed.
 */
#include "functions/datetime_function.hpp"

#include <cmath>
#include <limits>
#include <map>

#include <fmt/core.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "decimal/icu_number.hpp"
#include "yat/base/convert.hpp"
#include "yat/base/white_space.hpp"
#include "yat/spec/date.hpp"

namespace yat::localization {

using namespace fluent;

namespace {

const char* length_name(DateTimeLength l) {
    switch (l) {
    case DateTimeLength::Long: return "Long";
    case DateTimeLength::Medium: return "Medium";
    case DateTimeLength::Short: return "Short";
    }
    // Reached only by a value outside the enumeration, since the switch returns for each named
    // length.
    return "";
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    // For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
    // 135080 - 719468 gives 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are first moved down by 399: year -1 gives
    // era -1, and yoe stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}


// Stricter than parse_date_argument, which takes day 30 of any month: 2024-02-30 parses, but fails
// here because 30 exceeds 29.
bool is_calendar_date(const CivilDate& d) {
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes the table; month 0 would read outside it.
    if (d.month < 1 || d.month > 12 || d.day < 1) return false;
    const unsigned length = lengths[d.month - 1] + (d.month == 2 && spec::is_leap_year(d.year) ? 1 : 0);
    return d.day <= length;
}

// An empty text passes, so callers check the length as well.
bool all_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Needs digits only and does not check for overflow; the callers pass two or four digits that
// all_digits has accepted.
unsigned number_of(std::string_view digits) {
    unsigned n = 0;
    for (char c : digits) n = n * 10 + static_cast<unsigned>(c - '0');
    return n;
}

// The fallback applies only when no usable option was given. An explicit "none" yields an empty
// optional, which leaves that half out of the skeleton.
std::optional<DateTimeLength> applied_style(StyleOption option, DateTimeLength fallback) {
    switch (option) {
    case StyleOption::not_given: return fallback;
    case StyleOption::hidden: return std::nullopt;
    case StyleOption::Long: return DateTimeLength::Long;
    case StyleOption::Medium: return DateTimeLength::Medium;
    case StyleOption::Short: return DateTimeLength::Short;
    }
    return fallback;
}

// The bundle's CLDR date-time formatter for one pair of lengths: UTC, proleptic
// Gregorian calendar, fields from a skeleton.
struct DateTimeFormatterEntry {
    using Key = std::pair<std::optional<DateTimeLength>, std::optional<DateTimeLength>>;
    // Owns its calendar too, once build has handed that over.
    std::unique_ptr<icu::SimpleDateFormat> format;

    // Each ICU step reports through the shared status, which is tested before its result is used;
    // a null return means that no formatter exists for this locale and key.
    static std::unique_ptr<DateTimeFormatterEntry> build(const LanguageIdentifier& locale, const Key& key) {
        const auto [date_length, time_length] = key;
        // With both halves hidden the skeleton would be empty and there is no pattern to ask for.
        if (!date_length && !time_length) return nullptr;
        std::string skeleton;
        if (date_length)
            skeleton = *date_length == DateTimeLength::Long     ? "yMMMMd"
                       : *date_length == DateTimeLength::Medium ? "yMMMd"
                                                                : "yMd";
        // The time fields follow the date fields: Long with Short gives "yMMMMdjm". The letter j
        // asks for the locale's preferred hour cycle, and Medium and Long both add seconds.
        if (time_length) skeleton += *time_length == DateTimeLength::Short ? "jm" : "jms";
        const auto icu_locale = decimal::icu_locale_for_tag(locale.to_string());
        if (!icu_locale) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(*icu_locale, status));
        if (U_FAILURE(status)) return nullptr;
        // The skeleton only names the wanted fields; the generator supplies their order and
        // punctuation for the locale.
        const icu::UnicodeString pattern =
            generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
        if (U_FAILURE(status)) return nullptr;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, *icu_locale, status);
        if (U_FAILURE(status)) return nullptr;
        // The calendar takes ownership of the zone it is given, hence the clone of ICU's shared
        // GMT object. By default ICU switches to Julian rules for dates before October 1582, which
        // would disagree with days_from_civil, so the changeover is then pushed back as far as a
        // double allows.
        auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), *icu_locale, status);
        if (U_FAILURE(status)) return nullptr;
        // Gregorian rules for every year, as the dates were computed.
        calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
        if (U_FAILURE(status)) return nullptr;
        // The format now owns the calendar, hence release(). The zone is set after this because it
        // applies to the calendar the format holds at that moment.
        format->adoptCalendar(calendar.release());
        format->setTimeZone(*icu::TimeZone::getGMT());
        return std::make_unique<DateTimeFormatterEntry>(DateTimeFormatterEntry{std::move(format)});
    }
};

// "2024-05-17T14:30:05", the longest text the date and time readers take: a longer
// one, White_Space at its ends aside, is returned as it came without a look.
constexpr std::size_t max_date_time_text = 19;

// ICU's calendars end a little beyond ±5.8 million years.
constexpr double max_icu_millis = 1.8e17;

}  // namespace

std::string FluentDateTime::debug() const {
    const auto date_text = date ? fmt::format("({}, {}, {})", date->year, date->month, date->day) : "None";
    const auto time_text = time ? fmt::format("({}, {}, {})", time->hour, time->minute, time->second) : "None";
    // Doubled braces print as single ones, giving for example "FluentDateTime { date: (2024, 5,
    // 17), time: None, date_style: Medium, time_style: None }".
    return fmt::format("FluentDateTime {{ date: {}, time: {}, date_style: {}, time_style: {} }}", date_text, time_text,
                       date_style ? length_name(*date_style) : "None", time_style ? length_name(*time_style) : "None");
}

// A custom value of another type gives a null cast and compares unequal. Styles count too, so the
// same moment with two different styles is not equal.
bool FluentDateTime::equals(const CustomValue& other) const {
    const auto* o = dynamic_cast<const FluentDateTime*>(&other);
    return o && *o == *this;
}

std::unique_ptr<CustomValue> FluentDateTime::clone() const { return std::make_unique<FluentDateTime>(*this); }

std::string FluentDateTime::text(FormatterCache& cache) const { return date_time_text(*this, cache); }

// Takes no cache, so the result does not depend on the bundle's locale.
std::string FluentDateTime::text_threadsafe() const { return plain_date_time_text(*this); }

// Works from the date and time alone and does not consult the styles. Seconds appear only when
// they are not zero: 14:30:00 gives "14:30", 14:30:05 gives "14:30:05". With neither half set the
// result is empty.
std::string plain_date_time_text(const FluentDateTime& value) {
    std::string out;
    if (value.date) out = fmt::format("{:04}-{:02}-{:02}", value.date->year, value.date->month, value.date->day);
    if (value.time) {
        if (!out.empty()) out += ' ';
        out += fmt::format("{:02}:{:02}", value.time->hour, value.time->minute);
        if (value.time->second != 0) out += fmt::format(":{:02}", value.time->second);
    }
    return out;
}

std::string date_time_text(const FluentDateTime& value, FormatterCache& cache) {
    // A missing half is filled with 1970-01-01 or midnight just to form a complete instant. Values
    // from datetime_function have no style for a missing half, so the filler is not shown.
    const CivilDate date = value.date.value_or(CivilDate{});
    const WallTime time = value.time.value_or(WallTime{});
    if (!is_calendar_date(date) || time.hour > 23 || time.minute > 59 || time.second > 60)
        return plain_date_time_text(value);
    // For 2024-05-17 14:30:05 this is 19860 days * 86400 + 52205 seconds, times 1000:
    // 1715956205000. Doubles keep extreme years from overflowing before the range test below.
    const double millis =
        (static_cast<double>(days_from_civil(date.year, date.month, date.day)) * 86400.0 +
         (time.hour * 3600.0 + time.minute * 60.0 + time.second)) *
        1000.0;
    if (std::fabs(millis) > max_icu_millis) return plain_date_time_text(value);
    // Two optionals are flattened into one: the outer is the cache's, the inner is empty when ICU
    // fails to format. Either being empty leads to the plain text.
    std::optional<std::string> text =
        cache
            .with<DateTimeFormatterEntry>({value.date_style, value.time_style},
                                          [&](DateTimeFormatterEntry& entry) -> std::optional<std::string> {
                                              UErrorCode status = U_ZERO_ERROR;
                                              icu::UnicodeString out;
                                              icu::FieldPosition position;
                                              entry.format->format(millis, out, position, status);
                                              if (U_FAILURE(status)) return std::nullopt;
                                              std::string utf8;
                                              out.toUTF8String(utf8);
                                              return utf8;
                                          })
            .value_or(std::nullopt);
    return text ? std::move(*text) : plain_date_time_text(value);
}

// Exactly two hyphens are needed, so a signed year such as "-2024-05-17" is refused for its third
// one.
std::optional<CivilDate> parse_date_argument(std::string_view text) {
    const std::size_t first = text.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = text.find('-', first + 1);
    if (second == std::string_view::npos || text.find('-', second + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view y = text.substr(0, first), m = text.substr(first + 1, second - first - 1),
                           d = text.substr(second + 1);
    // The fixed lengths refuse "2024-5-17" and also bound what number_of returns, so the narrowing
    // casts below lose nothing.
    if (y.size() != 4 || m.size() != 2 || d.size() != 2 || !all_digits(y) || !all_digits(m) || !all_digits(d))
        return std::nullopt;
    const unsigned month = number_of(m), day = number_of(d);
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return CivilDate{static_cast<std::int32_t>(number_of(y)), static_cast<std::uint8_t>(month),
                     static_cast<std::uint8_t>(day)};
}

std::optional<WallTime> parse_time_argument(std::string_view text) {
    std::string_view parts[3];
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        // Tested before the store, so a fourth part, as in "14:30:05:00", returns here and never
        // writes past the array.
        if (count == 3) return std::nullopt;
        parts[count++] = text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (colon == std::string_view::npos) break;
        // After a trailing colon this equals the text's length, which substr allows; the empty
        // part it yields fails the length check below.
        start = colon + 1;
    }
    if (count < 2) return std::nullopt;
    for (std::size_t k = 0; k < count; ++k)
        if (parts[k].size() != 2 || !all_digits(parts[k])) return std::nullopt;
    const unsigned hour = number_of(parts[0]), minute = number_of(parts[1]);
    const unsigned second = count == 3 ? number_of(parts[2]) : 0;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return WallTime{static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                    static_cast<std::uint8_t>(second)};
}

// Names are matched case by case as written. A missing option, a value that is not text and an
// unknown word all give not_given, so the caller's default applies instead of an error.
StyleOption style_option(const Args& named, std::string_view name) {
    const Value* value = named.get(name);
    const std::optional<std::string_view> text = value ? text_of(*value) : std::nullopt;
    if (!text) return StyleOption::not_given;
    if (*text == "full" || *text == "long") return StyleOption::Long;
    if (*text == "medium") return StyleOption::Medium;
    if (*text == "short") return StyleOption::Short;
    if (*text == "none") return StyleOption::hidden;
    return StyleOption::not_given;
}

// No argument at all is an Error, but one that cannot be read is returned unchanged, so the
// message still shows what it was given.
Value datetime_function(std::span<const Value> positional, const Args& named) {
    if (positional.empty()) return Error{};
    const Value& argument = positional[0];
    FluentDateTime result;
    if (const std::optional<std::string_view> raw = text_of(argument)) {
        const std::string_view text = trim_white_space(*raw);
        if (text.size() > max_date_time_text) return argument;
        // The first T or space divides date from time, and both halves must then parse. A second
        // space would land in the time half and make it fail. Trimming has already removed outer
        // spaces, so they are not taken for the separator.
        const std::size_t split = text.find_first_of("T ");
        if (split != std::string_view::npos) {
            result.date = parse_date_argument(text.substr(0, split));
            result.time = parse_time_argument(text.substr(split + 1));
            if (!result.date || !result.time) return argument;
        } else if (text.find('-') != std::string_view::npos) {
            result.date = parse_date_argument(text);
            if (!result.date) return argument;
        } else {
            result.time = parse_time_argument(text);
            if (!result.time) return argument;
        }
    } else if (const auto* number = std::get_if<Number>(&argument)) {
        // NaN and the infinities name no moment, so they are passed back as numbers.
        if (!std::isfinite(number->value)) return argument;
        const std::int64_t seconds = saturating_cast<std::int64_t>(number->value);
        // Floor division without forming 86400 * days, which overflows near the ends.
        std::int64_t days = seconds / 86400;
        // The remainder takes the sign of the dividend, so moments before 1970 need a correction.
        // For -1 second, days is 0 and rest -1; they become -1 and 86399, which is 1969-12-31
        // 23:59:59.
        std::int64_t rest = seconds % 86400;
        if (rest < 0) {
            rest += 86400;
            --days;
        }
        const spec::CivilDay civil = spec::civil_from_days(days);
        // A year past the 32-bit range cannot be held: the number stays a number.
        if (civil.year < std::numeric_limits<std::int32_t>::min() || civil.year > std::numeric_limits<std::int32_t>::max())
            return argument;
        result.date = CivilDate{static_cast<std::int32_t>(civil.year), static_cast<std::uint8_t>(civil.month),
                                static_cast<std::uint8_t>(civil.day)};
        // rest lies between 0 and 86399 here, so the hour is at most 23 and the casts fit.
        result.time = WallTime{static_cast<std::uint8_t>(rest / 3600), static_cast<std::uint8_t>((rest / 60) % 60),
                               static_cast<std::uint8_t>(rest % 60)};
    } else {
        return argument;
    }
    // Only a half that is present gets a style; dateStyle on a bare time has no effect. The
    // default Short time leaves seconds out of the skeleton, so showing them takes timeStyle
    // "medium" or longer.
    if (result.date) result.date_style = applied_style(style_option(named, "dateStyle"), DateTimeLength::Medium);
    if (result.time) result.time_style = applied_style(style_option(named, "timeStyle"), DateTimeLength::Short);
    return Custom(std::make_unique<FluentDateTime>(std::move(result)));
}

}  // namespace yat::localization
