#include "decimal/icu_number.hpp"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/uloc.h>

namespace yat::localization::decimal {

namespace nf = icu::number;

std::unique_ptr<icu::Locale> icu_locale_for_tag(std::string_view tag) {
    if (tag.empty()) return nullptr;
    const std::string text(tag);
    char id[ULOC_FULLNAME_CAPACITY];
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_forLanguageTag(text.c_str(), id, sizeof id, &parsed, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0 ||
        parsed != static_cast<int32_t>(text.size()))
        return nullptr;
    auto locale = std::make_unique<icu::Locale>(id);
    if (locale->isBogus()) return nullptr;
    return locale;
}

namespace {

nf::LocalizedNumberFormatter with_digits(const nf::LocalizedNumberFormatter& base, const PreparedNumber& number) {
    return base.precision(nf::Precision::fixedFraction(static_cast<int32_t>(number.fraction_digits)))
        .integerWidth(nf::IntegerWidth::zeroFillTo(static_cast<int32_t>(number.integer_digits)));
}

}  // namespace

struct DecimalFormatter::Impl {
    nf::LocalizedNumberFormatter formatter;
};

DecimalFormatter::DecimalFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DecimalFormatter::~DecimalFormatter() = default;

std::unique_ptr<DecimalFormatter> DecimalFormatter::create(const icu::Locale& locale, bool grouping) {
    auto impl = std::make_unique<Impl>(Impl{nf::NumberFormatter::withLocale(locale).grouping(
        grouping ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF)});
    UErrorCode status = U_ZERO_ERROR;
    if (impl->formatter.copyErrorTo(status); U_FAILURE(status)) return nullptr;
    return std::unique_ptr<DecimalFormatter>(new DecimalFormatter(std::move(impl)));
}

std::optional<std::string> DecimalFormatter::format(const PreparedNumber& number) const {
    UErrorCode status = U_ZERO_ERROR;
    const std::string digits = number.value.plain_text();
    const nf::FormattedNumber formatted =
        with_digits(impl_->formatter, number).formatDecimal(icu::StringPiece(digits), status);
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

struct PluralSelector::Impl {
    std::unique_ptr<icu::PluralRules> rules;
    nf::LocalizedNumberFormatter formatter;
};

PluralSelector::PluralSelector(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PluralSelector::~PluralSelector() = default;

std::unique_ptr<PluralSelector> PluralSelector::create(const icu::Locale& locale, bool ordinal) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(locale, ordinal ? UPLURAL_TYPE_ORDINAL : UPLURAL_TYPE_CARDINAL, status));
    if (U_FAILURE(status) || !rules) return nullptr;
    auto impl = std::make_unique<Impl>(Impl{std::move(rules), nf::NumberFormatter::withLocale(locale)});
    return std::unique_ptr<PluralSelector>(new PluralSelector(std::move(impl)));
}

std::string PluralSelector::select(const PreparedNumber& number) const {
    UErrorCode status = U_ZERO_ERROR;
    const std::string digits = number.value.plain_text();
    const nf::FormattedNumber formatted =
        with_digits(impl_->formatter, number).formatDecimal(icu::StringPiece(digits), status);
    const icu::UnicodeString category = impl_->rules->select(formatted, status);
    if (U_FAILURE(status)) return "other";
    std::string out;
    category.toUTF8String(out);
    return out;
}

}  // namespace yat::localization::decimal
