// An exact decimal number: the shortest decimal that reads back as a double, and
// the rounding and padding that number formatting does on it.
//
// Rounding works on these digits, not on the double's binary value, so 2.675 rounds
// to 2.68 and 0.125 to 0.12 (ties to even) as a reader of the text would expect.
// Locale-specific rendering (separators, grouping, digits) is ICU's, in icu_number.
#pragma once

#include <cstdint>
#include <string>

#include "yat/localization/fluent/value.hpp"

namespace yat::localization::decimal {

// The value is 0.d1d2...dk x 10^point, with the digits free of leading and trailing
// zeros; no digits is zero. The sign is kept for zero too (-0 is written "-0").
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;

    // A finite double.
    static Decimal from_double(double value);

    bool is_zero() const { return digits.empty(); }
    // Power of ten of the leading digit (0 for the units); 0 for zero.
    int leading_position() const { return is_zero() ? 0 : point - 1; }
    // Digits after the decimal point.
    std::size_t fraction_count() const;
    // Multiplies by 10^places.
    void shift(int places);
    // Keeps the digits at `position` (a power of ten) and above, half to even.
    void round_at(int position);

    // "-1234.50": ASCII digits, '.' as separator, at least `min_fraction` fraction
    // digits.
    std::string plain_text(std::size_t min_fraction = 0) const;
};

// A number made ready for rendering: rounded, with the count of fraction digits to
// show and the integer digits to fill to.
struct PreparedNumber {
    Decimal value;
    std::size_t fraction_digits = 0;
    std::size_t integer_digits = 1;
};

// Applies the percent shift and the digit options of NUMBER() to a finite value.
PreparedNumber prepare_number(double value, const fluent::NumberOptions& options);

// Rounds a finite value to exactly `fraction_digits` fraction digits.
PreparedNumber prepare_fixed(double value, std::size_t fraction_digits);

}  // namespace yat::localization::decimal
