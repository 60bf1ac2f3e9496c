// Numbers written the way a locale writes them, outside Fluent messages.
//
// `format_decimal` reads the current locale tracked, so a reactive computation that
// shows its result runs again when the locale changes. Rounding is done on the
// shortest decimal of the value, ties to even (2.675 to two digits is 2.68); the
// locale's CLDR formatter only writes the digits. One formatter per locale tag and
// thread is made on first use; a tag ICU cannot read gives plain ASCII text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace yat::localization {

// The value in the current locale with exactly min(fraction_digits, 20) fraction
// digits. Not finite: "NaN", "inf" or "-inf". Without a formatter for the locale:
// ASCII fixed-point text with exactly `fraction_digits` digits (at most 65535).
std::string format_decimal(double value, std::size_t fraction_digits);

// The same in a given locale tag (what `format_decimal` does after reading the
// current locale).
std::string format_decimal_in(std::string_view locale, double value, std::size_t fraction_digits);

// The prefix and suffix of a percentage in a locale, given its already formatted
// digits (Arabic-Indic digits take the Arabic percent sign).
std::pair<std::string, std::string> percent_affixes(std::string_view locale, std::string_view digits);

}  // namespace yat::localization
