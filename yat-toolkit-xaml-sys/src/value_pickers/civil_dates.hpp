// Civil dates across the C interface and the platform's date-times.
//
// A civil date becomes noon local time of its day, so a daylight-saving change
// that night cannot move it to a neighbouring day; a date-time becomes the
// local calendar day of that moment. Both go through a Gregorian calendar in
// the current time zone. Fields out of range (month 13, 2023-02-29) raise
// E_INVALIDARG from the calendar; nothing is normalised.
#pragma once

#include "yat/platform/xaml/pickers.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

::xaml::Windows::Foundation::DateTime civil_to_datetime(const YatCivilDate& date);
YatCivilDate datetime_to_civil(const ::xaml::Windows::Foundation::DateTime& value);

}  // namespace yat::xaml
