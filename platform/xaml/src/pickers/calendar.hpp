// Local calendar days, as the date pickers compare and show them, and the
// words a calendar shows in a language.
#pragma once

#include <compare>
#include <string>

#include "model/node.hpp"
#include "yat/platform/xaml/pickers.hpp"

namespace xaml::impl {

struct Day {
    int year = 0, month = 0, day = 0;
    friend auto operator<=>(const Day&, const Day&) = default;
};
// The local day of a moment, and noon of a local day.
Day day_of(const Windows::Foundation::DateTime& time);
Windows::Foundation::DateTime noon_of(Day day);
// 0 Sunday ... 6 Saturday.
int weekday_of(Day day);

// The language an element's dates show in: its Language, inherited (empty: the default).
std::string language_of(const Node& element);
// In a language (a BCP 47 tag; empty: "en-US"), from the locale's data (calendar_words.cpp):
int first_day_of_week(const std::string& language);                // 0 Sunday ... 6 Saturday
std::u16string weekday_name(const std::string& language, int weekday);  // two characters: "Su"
std::u16string month_and_year(const std::string& language, int year, int month);  // "May 2026"
std::u16string short_date(const std::string& language, Day day);   // "5/12/2026"

}  // namespace xaml::impl
