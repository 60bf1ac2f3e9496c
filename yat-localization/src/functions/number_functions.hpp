// NUMBER and the number formatter hook every framework bundle is given.
//
// NUMBER turns a number or a numeric text into a number with options; the hook
// renders every number a bundle writes (NUMBER results, number arguments, literals)
// in the bundle's own locale, through the bundle's cached CLDR decimal formatters.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "yat/localization/fluent/bundle.hpp"

namespace yat::localization {

fluent::Value number_function(std::span<const fluent::Value> positional, const fluent::Args& named);

std::optional<std::string> format_number(const fluent::Value& value, fluent::FormatterCache& cache);

// A text read as a decimal floating-point number, whole (no white space is trimmed).
std::optional<double> read_number_text(std::string_view text);

// Makes a bundle as the framework uses them: isolation on, the number formatter hook,
// NUMBER and DATETIME.
fluent::Bundle make_framework_bundle(fluent::LanguageIdentifier locale);

}  // namespace yat::localization
