// NUMBER and the number formatter hook every framework bundle is given.
//
// NUMBER turns a number or a numeric text into a number with options; the hook
// renders every number a bundle writes (NUMBER results, number arguments, literals)
// in the bundle's own locale, through the bundle's cached CLDR decimal formatters.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "yat/localization/fluent/bundle.hpp"

namespace yat::localization {

fluent::Value number_function(std::span<const fluent::Value> positional, const fluent::Args& named);

std::optional<std::string> format_number(const fluent::Value& value, fluent::FormatterCache& cache);

// The longest text read as a number. The exact value of every double written out
// in full fits: a sign and at most 309 integer digits, or "0." and at most 1074
// fraction digits (the smallest subnormal is 2^-1074); so does the midpoint of two
// neighbouring doubles with a digit after it that tips its rounding, with room for
// an exponent. A longer text holds more digits than a double can tell apart, and
// is refused unread.
inline constexpr std::size_t max_number_text = 1100;

// A text read as a decimal floating-point number, whole (no white space is trimmed);
// none past `max_number_text` bytes.
std::optional<double> read_number_text(std::string_view text);

// Makes a bundle as the framework uses them: isolation on, the number formatter hook,
// NUMBER and DATETIME.
fluent::Bundle make_framework_bundle(fluent::LanguageIdentifier locale);

}  // namespace yat::localization
