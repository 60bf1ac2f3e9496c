// HTTP dates: the three forms servers write them in, read strictly.
//
//   "Sun, 06 Nov 1994 08:49:37 GMT"      the preferred form
//   "Sunday, 06-Nov-94 08:49:37 GMT"     the obsolete form with a two-digit year
//   "Sun Nov  6 08:49:37 1994"           the C library's form
//
// Only GMT is accepted, names are case-sensitive, every field has its exact width
// and the date must name a real day (no 31 February). A two-digit year is the one
// that lies no more than 50 years after the current year. Cookie expiry and
// Retry-After both read dates through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace yat::web {

// Seconds since the Unix epoch (negative before it); `now` (Unix seconds) places
// two-digit years.
[[nodiscard]] std::optional<std::int64_t> parse_http_date(std::string_view text, std::int64_t now) noexcept;
// As above, against the wall clock.
[[nodiscard]] std::optional<std::int64_t> parse_http_date(std::string_view text) noexcept;

}  // namespace yat::web
