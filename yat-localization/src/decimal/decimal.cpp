/*
 * Turns a double into decimal digits and rounds them there, so a formatter only has to write the
 * result. `from_double` takes the shortest digits that read back as the same double, as 0.DIGITS
 * times ten to the power `point`; `shift`, `round_at` and `plain_text` work on that form. They
 * rely on `digits` having no trailing zeros and on zero being empty digits with `point` 0.
 * `prepare_number` and `prepare_fixed` convert first, then scale, then round, and also settle how
 * many fraction digits to show.
 */
#include "decimal/decimal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace yat::localization::decimal {

namespace {

// Fraction digits are capped at 20, integer and significant digits at 21: beyond
// that a double has nothing left to show, and an option of 10^18 must not ask for
// that many zeros.
constexpr std::uint64_t max_fraction_digits = 20;
constexpr std::uint64_t max_integer_digits = 21;
constexpr std::uint64_t max_significant_digits = 21;

// Clamping comes before the cast: 0 counts as 1, and 10^18 becomes 21 instead of overflowing an
// int.
int significant_count(std::uint64_t n) {
    return static_cast<int>(std::clamp<std::uint64_t>(n, 1, max_significant_digits));
}

}  // namespace

// The value must be finite, since "inf" and "nan" have no 'e' to split at. 1200 prints as
// "1.2e+03" and becomes digits "12" with point 4.
Decimal Decimal::from_double(double value) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
    Decimal d;
    std::size_t i = 0;
    if (text[i] == '-') {
        d.negative = true;
        ++i;
    }
    const std::size_t e = text.find('e');
    for (; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    int exponent = 0;
    std::string_view exp_text = text.substr(e + 1);
    // `std::from_chars` accepts a leading '-' but not a '+'.
    if (!exp_text.empty() && exp_text[0] == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    const std::size_t last = d.digits.find_last_not_of('0');
    d.digits.resize(last == std::string::npos ? 0 : last + 1);
    d.point = d.digits.empty() ? 0 : exponent + 1;
    return d;
}

// 0.05 is digits "5" with point -1, which gives 1 - (-1) = 2.
std::size_t Decimal::fraction_count() const {
    const long k = static_cast<long>(digits.size());
    return k > point ? static_cast<std::size_t>(k - point) : 0;
}

void Decimal::shift(int places) {
    if (!is_zero()) point += places;
}

// `position` is the power of ten of the last digit kept, so -2 keeps two fraction digits. For
// 2.675 (digits "2675", point 1) `keep` is 3: the dropped 5 is an exact tie, the 7 before it is
// odd, and the result is 2.68.
void Decimal::round_at(int position) {
    if (is_zero()) return;
    const long keep = static_cast<long>(point) - position;
    if (keep >= static_cast<long>(digits.size())) return;
    if (keep < 0) {
        // Every digit lies below the first dropped position: less than half.
        digits.clear();
        point = 0;
        return;
    }
    const auto k = static_cast<std::size_t>(keep);
    const char first_dropped = digits[k];
    const bool rest_nonzero = k + 1 < digits.size();  // digits carry no trailing zeros
    // With nothing kept, the digit before counts as an even 0, so 0.5 rounded at 0 becomes 0.
    const bool last_odd = k > 0 && ((digits[k - 1] - '0') & 1) != 0;
    const bool up = first_dropped > '5' || (first_dropped == '5' && (rest_nonzero || last_odd));
    digits.resize(k);
    if (up) {
        std::size_t j = k;
        // Carries through nines: 9.99 rounded at -1 keeps "99", turns it into "00", then gains a
        // leading 1 and a higher point, giving 10.
        while (j > 0 && digits[j - 1] == '9') {
            digits[j - 1] = '0';
            --j;
        }
        if (j == 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        } else {
            ++digits[j - 1];
        }
    }
    // The carry can leave zeros at the end, and so can the cut itself; trimming restores the form
    // the other methods count on.
    const std::size_t last = digits.find_last_not_of('0');
    digits.resize(last == std::string::npos ? 0 : last + 1);
    if (digits.empty()) point = 0;
}

std::string Decimal::plain_text(std::size_t min_fraction) const {
    std::string out;
    if (negative) out += '-';
    const long k = static_cast<long>(digits.size());
    if (point <= 0) {
        out += '0';
    } else {
        for (long i = 0; i < point; ++i) out += i < k ? digits[static_cast<std::size_t>(i)] : '0';
    }
    const std::size_t fraction = std::max(fraction_count(), min_fraction);
    if (fraction > 0) {
        out += '.';
        for (std::size_t j = 0; j < fraction; ++j) {
            // A negative index is a zero between the point and the first digit, as in 0.05; one
            // past the end is padding.
            const long index = point + static_cast<long>(j);
            out += index >= 0 && index < k ? digits[static_cast<std::size_t>(index)] : '0';
        }
    }
    return out;
}

PreparedNumber prepare_number(double value, const fluent::NumberOptions& options) {
    PreparedNumber p;
    p.value = Decimal::from_double(value);
    Decimal& d = p.value;
    const bool percent = options.style == fluent::NumberStyle::percent;
    if (percent) d.shift(2);
    // Either significant-digit option makes the fraction-digit options ignored.
    if (options.minimum_significant_digits || options.maximum_significant_digits) {
        const int leading = d.leading_position();  // taken before rounding
        if (options.maximum_significant_digits)
            d.round_at(leading + 1 - significant_count(*options.maximum_significant_digits));
        p.fraction_digits = d.fraction_count();
        if (options.minimum_significant_digits) {
            const int lowest = leading + 1 - significant_count(*options.minimum_significant_digits);
            if (lowest <= 0) p.fraction_digits = std::max(p.fraction_digits, static_cast<std::size_t>(-lowest));
        }
    } else {
        // Without a maximum, a percentage rounds to its minimum and other styles to at least 3
        // digits. A minimum above the maximum still pads: 2.675 with maximum 1 and minimum 3
        // rounds to 2.7 and shows three digits.
        const std::uint64_t min_fraction = options.minimum_fraction_digits.value_or(0);
        const std::uint64_t max_fraction = options.maximum_fraction_digits
                                               ? *options.maximum_fraction_digits
                                               : (percent ? min_fraction : std::max<std::uint64_t>(3, min_fraction));
        d.round_at(-static_cast<int>(std::min(max_fraction, max_fraction_digits)));
        p.fraction_digits =
            std::max<std::size_t>(d.fraction_count(), std::min(min_fraction, max_fraction_digits));
    }
    if (options.minimum_integer_digits && *options.minimum_integer_digits != 0)
        p.integer_digits = static_cast<std::size_t>(std::min(*options.minimum_integer_digits, max_integer_digits));
    return p;
}

PreparedNumber prepare_fixed(double value, std::size_t fraction_digits) {
    PreparedNumber p;
    p.value = Decimal::from_double(value);
    // The cap keeps the cast within int and drops no digit, as a double's shortest digits end far
    // above that position.
    p.value.round_at(-static_cast<int>(std::min<std::size_t>(fraction_digits, 65535)));
    p.fraction_digits = fraction_digits;
    return p;
}

}  // namespace yat::localization::decimal

namespace yat::localization::fluent {

std::string default_number_text(const Number& number) {
    const double v = number.value;
    // Values that are not finite must leave before `from_double`, which cannot read them.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // Padding follows the same cap as formatted numbers: an option of 10^18 must not
    // ask for that many zeros.
    const std::size_t pad = static_cast<std::size_t>(std::min<std::uint64_t>(number.options.minimum_fraction_digits.value_or(0), 20));
    return decimal::Decimal::from_double(v).plain_text(pad);
}

}  // namespace yat::localization::fluent
