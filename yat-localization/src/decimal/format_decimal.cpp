/*
 * Turns a double into text with a fixed number of fraction digits in a locale's form. NaN and
 * infinities are answered first, since the rounding step takes only finite values; the rest is
 * rounded and rendered by an ICU formatter cached per tag in the shared record. When no formatter
 * can be had, or it fails, plain ASCII text is the fallback.
 */
#include <cmath>
#include <map>

#include <unicode/locid.h>

#include "decimal/icu_number.hpp"
#include "localizer/record.hpp"
#include "yat/localization/decimal.hpp"
#include "yat/localization/localizer.hpp"

namespace yat::localization {

std::string format_decimal_in(std::string_view locale, double value, std::size_t fraction_digits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Only the ICU path is held to 20 digits; the fallback rounds to the full count asked for.
    const std::size_t shown = std::min<std::size_t>(fraction_digits, 20);
    auto cache = record().decimal_formatters.write();
    auto [entry, inserted] = cache->try_emplace({std::string(locale), true});
    if (inserted) {
        // A tag ICU cannot read is remembered as such and not tried again.
        if (const auto icu_locale = decimal::icu_locale_for_tag(locale))
            entry->second = decimal::DecimalFormatter::create(*icu_locale, true);
    }
    // A null entry stands for a tag that gave no formatter.
    if (entry->second)
        if (std::optional<std::string> text = entry->second->format(decimal::prepare_fixed(value, shown))) return *text;
    if (fraction_digits > 65535) panic("yat-localization: format_decimal asked for more than 65535 fraction digits");
    const decimal::PreparedNumber plain = decimal::prepare_fixed(value, fraction_digits);
    return plain.value.plain_text(fraction_digits);
}

}  // namespace yat::localization

namespace yat::localization {

std::string format_decimal(double value, std::size_t fraction_digits) {
    const std::string locale = current_locale_signal().get();
    return format_decimal_in(locale, value, fraction_digits);
}

}  // namespace yat::localization
