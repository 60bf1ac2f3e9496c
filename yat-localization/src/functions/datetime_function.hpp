// DATETIME and the date-time value it makes.
//
// DATETIME reads an ISO-style date and/or time text, or seconds since 1970-01-01
// UTC, into a `FluentDateTime` that writes itself through the bundle's cached CLDR
// date-time formatter, or in the plain form "2024-05-17 14:30" when it cannot.
// No time zone is ever applied: dates are proleptic Gregorian, times wall-clock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "yat/localization/fluent/bundle.hpp"

namespace yat::localization {

enum class DateTimeLength : std::uint8_t { Long, Medium, Short };

struct CivilDate {
    std::int32_t year = 1970;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
    bool operator==(const CivilDate&) const = default;
};

struct WallTime {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    bool operator==(const WallTime&) const = default;
};

class FluentDateTime final : public fluent::CustomValue {
public:
    std::optional<CivilDate> date;
    std::optional<WallTime> time;
    std::optional<DateTimeLength> date_style;  // absent: the date is not shown
    std::optional<DateTimeLength> time_style;  // absent: the time is not shown

    std::string debug() const override;
    bool equals(const fluent::CustomValue& other) const override;
    std::unique_ptr<fluent::CustomValue> clone() const override;
    std::string text(fluent::FormatterCache& cache) const override;
    std::string text_threadsafe() const override;

    bool operator==(const FluentDateTime& o) const {
        return date == o.date && time == o.time && date_style == o.date_style && time_style == o.time_style;
    }
};

fluent::Value datetime_function(std::span<const fluent::Value> positional, const fluent::Args& named);

// Through the bundle's formatter; the plain form when there is none, or the date or
// time is not a real one.
std::string date_time_text(const FluentDateTime& value, fluent::FormatterCache& cache);
std::string plain_date_time_text(const FluentDateTime& value);

// "2024-05-17": four, two and two ASCII digits, month 1-12, day 1-31.
std::optional<CivilDate> parse_date_argument(std::string_view text);
// "14:30" or "14:30:05": two ASCII digits each, hour 0-23, minute and second 0-59.
std::optional<WallTime> parse_time_argument(std::string_view text);

enum class StyleOption : std::uint8_t { not_given, hidden, Long, Medium, Short };
StyleOption style_option(const fluent::Args& named, std::string_view name);

}  // namespace yat::localization
