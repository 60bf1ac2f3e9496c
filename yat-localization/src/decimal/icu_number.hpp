// The ICU side of number formatting: locales from tags, the CLDR decimal formatter
// that renders prepared digits, and plural rules. ICU only renders: rounding and
// padding are done on our own decimal before.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "decimal/decimal.hpp"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Locale;
U_NAMESPACE_END

namespace yat::localization::decimal {

// ICU's reading of a BCP 47 tag; nothing unless the tag is non-empty and ICU read all
// of it (ICU takes "" as the root locale and stops "en--US" after "en").
std::unique_ptr<icu::Locale> icu_locale_for_tag(std::string_view tag);

// A CLDR decimal formatter for one locale, with the locale's own grouping or none.
class DecimalFormatter {
public:
    static std::unique_ptr<DecimalFormatter> create(const icu::Locale& locale, bool grouping);
    ~DecimalFormatter();

    // The digits in the locale's form: its digits, minus sign, separator and grouping.
    // Nothing when ICU fails.
    std::optional<std::string> format(const PreparedNumber& number) const;

private:
    struct Impl;
    explicit DecimalFormatter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// CLDR plural rules of one locale, cardinal or ordinal.
class PluralSelector {
public:
    static std::unique_ptr<PluralSelector> create(const icu::Locale& locale, bool ordinal);
    ~PluralSelector();

    // The category of the number as shown with its fraction digits: 1 shown as "1.0"
    // is "other" in English. "other" when ICU fails.
    std::string select(const PreparedNumber& number) const;

private:
    struct Impl;
    explicit PluralSelector(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace yat::localization::decimal
