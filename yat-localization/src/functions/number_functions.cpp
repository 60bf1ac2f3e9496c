/*
 * Implements NUMBER, the hook that renders numbers, and the assembly of a bundle that uses both.
 * number_function only attaches options to a value; digits are produced later, when format_number
 * prepares the value and passes it to a formatter cached per grouping flag. If no formatter is
 * available, the hook falls back to locale-independent text, and percent signs are added last on
 * either path. read_number_text is the strict reader behind numeric text arguments.
 */
#include "functions/number_functions.hpp"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include <unicode/locid.h>

#include "decimal/decimal.hpp"
#include "decimal/icu_number.hpp"
#include "functions/datetime_function.hpp"
#include "yat/localization/decimal.hpp"

namespace yat::localization {

using namespace fluent;

namespace {

// The bundle's CLDR decimal formatter, one per grouping flag.
struct DecimalFormatterEntry {
    using Key = bool;  // grouping on
    std::unique_ptr<decimal::DecimalFormatter> formatter;

    // Null when the tag has no ICU locale or the formatter cannot be made; format_number then uses
    // its fallback text.
    static std::unique_ptr<DecimalFormatterEntry> build(const LanguageIdentifier& locale, const Key& grouping) {
        const auto icu_locale = decimal::icu_locale_for_tag(locale.to_string());
        if (!icu_locale) return nullptr;
        auto formatter = decimal::DecimalFormatter::create(*icu_locale, grouping);
        if (!formatter) return nullptr;
        return std::make_unique<DecimalFormatterEntry>(DecimalFormatterEntry{std::move(formatter)});
    }
};

// A digit option: truncated to a count; negative or NaN is 0, past the range the
// largest count.
std::uint64_t digit_count(double v) {
    // Written as a negation so that NaN, for which every comparison is false, also ends up as 0.
    if (!(v > 0)) return 0;
    // Converting a double of 2^64 or more to this type is undefined, so it is caught before the
    // cast. Smaller values drop their fraction: 2.9 gives 2.
    if (v >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(v);
}

// Overrides only the options that are named; the rest keep what the number already carried.
// Unknown names are ignored.
void merge_options(NumberOptions& options, const Args& named) {
    for (const auto& [name, value] : named) {
        const auto* n = std::get_if<Number>(&value);
        const std::optional<std::string_view> text = text_of(value);
        // Points at the field to set, or is null when the name is not a digit option, so the five
        // digit options share one branch.
        std::optional<std::uint64_t>* digits = name == "minimumIntegerDigits"       ? &options.minimum_integer_digits
                                               : name == "minimumFractionDigits"    ? &options.minimum_fraction_digits
                                               : name == "maximumFractionDigits"    ? &options.maximum_fraction_digits
                                               : name == "minimumSignificantDigits" ? &options.minimum_significant_digits
                                               : name == "maximumSignificantDigits" ? &options.maximum_significant_digits
                                                                                    : nullptr;
        if (digits) {
            // A digit option given as text leaves the field untouched, and the loop moves on
            // either way.
            if (n) *digits = digit_count(n->value);
            continue;
        }
        if (!text) continue;
        // An unrecognised word resets the style to decimal; it does not keep the earlier one. The
        // display and plural type below work the same way.
        if (name == "style") {
            options.style = *text == "percent"    ? NumberStyle::percent
                            : *text == "currency" ? NumberStyle::currency
                                                  : NumberStyle::decimal;
        } else if (name == "useGrouping") {
            // Only the exact text "false" turns grouping off; any other text turns it on.
            options.use_grouping = *text != "false";
        } else if (name == "currency") {
            options.currency = std::string(*text);
        } else if (name == "currencyDisplay") {
            options.currency_display = *text == "code"   ? CurrencyDisplay::code
                                       : *text == "name" ? CurrencyDisplay::name
                                                         : CurrencyDisplay::symbol;
        } else if (name == "type") {
            options.type = *text == "ordinal" ? PluralType::ordinal : PluralType::cardinal;
        }
    }
}

}  // namespace

std::optional<double> read_number_text(std::string_view text) {
    if (text.size() > max_number_text) return std::nullopt;
    std::string_view body = text;
    if (body.starts_with('+')) {
        // from_chars accepts a minus but no plus, so one plus is removed by hand. The next check
        // refuses "+-5", which would otherwise read as -5.
        body.remove_prefix(1);
        if (body.starts_with('-') || body.starts_with('+')) return std::nullopt;
    }
    if (body.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // The whole text must be consumed, so "5 kg" is refused. This can precede the range test
    // because from_chars also reports the end of a number it finds out of range.
    if (end != body.data() + body.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinity or zero, as strtod in the C locale reads it.
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
        // strtod_l needs a terminating null, which a view does not promise. "1e400" becomes
        // infinity here and "1e-400" becomes 0.
        const std::string copy(body);
        return strtod_l(copy.c_str(), nullptr, c_locale);
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

Value number_function(std::span<const Value> positional, const Args& named) {
    if (positional.empty()) return Error{};
    Number number;
    if (const auto* n = std::get_if<Number>(&positional[0])) {
        // Copies the options along with the value, so nested NUMBER calls add up and the outer one
        // wins where both name an option.
        number = *n;
    } else if (const std::optional<std::string_view> text = text_of(positional[0])) {
        const std::optional<double> value = read_number_text(*text);
        if (!value) return Error{};
        number.value = *value;
    } else {
        return Error{};
    }
    merge_options(number.options, named);
    return number;
}

// Returns nothing for a value that is not a number; a number always gets some text.
std::optional<std::string> format_number(const Value& value, FormatterCache& cache) {
    const auto* number = std::get_if<Number>(&value);
    if (!number) return std::nullopt;
    // Infinities and NaN skip the formatter and the percent affixes alike.
    if (!std::isfinite(number->value)) return default_number_text(*number);
    const bool percent = number->options.style == NumberStyle::percent;
    const decimal::PreparedNumber prepared = decimal::prepare_number(number->value, number->options);
    std::optional<std::string> text =
        cache
            .with<DecimalFormatterEntry>(number->options.use_grouping,
                                         [&](DecimalFormatterEntry& entry) { return entry.formatter->format(prepared); })
            .value_or(std::nullopt);
    if (!text) {
        // The runtime's own text; a percentage is still shifted, "0.125%" would be wrong.
        if (percent) {
            // Shifting by two places turns 0.125 into 12.5. The cap of 20 fraction digits matters
            // because digit_count can return the largest 64-bit value, which would ask for an
            // endless run of zeros.
            decimal::Decimal shifted = decimal::Decimal::from_double(number->value);
            shifted.shift(2);
            text = shifted.plain_text(static_cast<std::size_t>(
                std::min<std::uint64_t>(number->options.minimum_fraction_digits.value_or(0), 20)));
        } else {
            text = default_number_text(*number);
        }
    }
    if (!percent) return text;
    // The affixes are chosen from the locale and the finished digits, so this must come after the
    // text is settled.
    const auto [prefix, suffix] = percent_affixes(cache.locale().to_string(), *text);
    return prefix + *text + suffix;
}

Bundle make_framework_bundle(LanguageIdentifier locale) {
    Bundle bundle(std::move(locale));
    bundle.set_use_isolating(true);
    bundle.set_number_formatter(format_number);
    // Adding to a new bundle cannot collide.
    (void)bundle.add_function("NUMBER", number_function, Purity::pure);
    (void)bundle.add_function("DATETIME", datetime_function, Purity::pure);
    return bundle;
}

}  // namespace yat::localization
