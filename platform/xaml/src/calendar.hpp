// Local calendar days, as the date pickers compare and show them.
#pragma once

#include <compare>

#include "yat/platform/xaml/pickers.hpp"

namespace xaml::impl {

struct Day {
    int year = 0, month = 0, day = 0;
    friend auto operator<=>(const Day&, const Day&) = default;
};
// The local day of a moment, and noon of a local day.
Day day_of(const Windows::Foundation::DateTime& time);
Windows::Foundation::DateTime noon_of(Day day);
// M/d/yyyy.
std::u16string short_date(const Windows::Foundation::DateTime& time);

}  // namespace xaml::impl
