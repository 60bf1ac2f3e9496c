#include "decimal/icu_number.hpp"

#include <cstdint>
#include <map>
#include <utility>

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

// Formatters derived from one locale's base for each digit shape, kept because ICU
// only compiles a formatter after it has been used a few times: a fresh one per call
// would pay the slow path every time. In the module's namespace rather than a
// file-local one: the formatters' Impl records, whose names are seen outside, hold one.
class DigitShapes {
public:
    explicit DigitShapes(nf::LocalizedNumberFormatter base) : base_(std::move(base)) {}

    const nf::LocalizedNumberFormatter& for_number(const PreparedNumber& number) {
        const auto key = std::make_pair(number.fraction_digits, number.integer_digits);
        auto found = shapes_.find(key);
        if (found == shapes_.end()) {
            found = shapes_
                        .emplace(key, base_.precision(nf::Precision::fixedFraction(static_cast<int32_t>(key.first)))
                                          .integerWidth(nf::IntegerWidth::zeroFillTo(static_cast<int32_t>(key.second))))
                        .first;
        }
        return found->second;
    }

    const nf::LocalizedNumberFormatter& base() const { return base_; }

private:
    nf::LocalizedNumberFormatter base_;
    std::map<std::pair<std::size_t, std::size_t>, nf::LocalizedNumberFormatter> shapes_;
};

namespace {

// The value of a number shown without fraction digits whose integer a double holds
// exactly; nothing for any other. ICU formats and selects on such an integer without
// reading decimal text, and answers as it would for the text.
std::optional<std::int64_t> shown_integer(const PreparedNumber& number) {
    const Decimal& d = number.value;
    if (number.fraction_digits != 0 || d.point > 15 || static_cast<long>(d.digits.size()) > d.point) return std::nullopt;
    std::int64_t value = 0;
    for (int i = 0; i < d.point; ++i)
        value = value * 10 + (static_cast<std::size_t>(i) < d.digits.size() ? d.digits[static_cast<std::size_t>(i)] - '0' : 0);
    return d.negative ? -value : value;
}

}  // namespace

struct DecimalFormatter::Impl {
    mutable DigitShapes formatter;
};

DecimalFormatter::DecimalFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DecimalFormatter::~DecimalFormatter() = default;

std::unique_ptr<DecimalFormatter> DecimalFormatter::create(const icu::Locale& locale, bool grouping) {
    auto impl = std::make_unique<Impl>(Impl{DigitShapes(nf::NumberFormatter::withLocale(locale).grouping(
        grouping ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF))});
    UErrorCode status = U_ZERO_ERROR;
    if (impl->formatter.base().copyErrorTo(status); U_FAILURE(status)) return nullptr;
    return std::unique_ptr<DecimalFormatter>(new DecimalFormatter(std::move(impl)));
}

std::optional<std::string> DecimalFormatter::format(const PreparedNumber& number) const {
    UErrorCode status = U_ZERO_ERROR;
    const nf::LocalizedNumberFormatter& shape = impl_->formatter.for_number(number);
    const std::optional<std::int64_t> integer = number.value.negative && number.value.is_zero()
                                                    ? std::nullopt  // "-0" keeps its sign only as text
                                                    : shown_integer(number);
    const nf::FormattedNumber formatted = integer ? shape.formatInt(*integer, status)
                                                  : shape.formatDecimal(icu::StringPiece(number.value.plain_text()), status);
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

struct PluralSelector::Impl {
    std::unique_ptr<icu::PluralRules> rules;
    mutable DigitShapes formatter;
};

PluralSelector::PluralSelector(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PluralSelector::~PluralSelector() = default;

std::unique_ptr<PluralSelector> PluralSelector::create(const icu::Locale& locale, bool ordinal) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(locale, ordinal ? UPLURAL_TYPE_ORDINAL : UPLURAL_TYPE_CARDINAL, status));
    if (U_FAILURE(status) || !rules) return nullptr;
    auto impl = std::make_unique<Impl>(Impl{std::move(rules), DigitShapes(nf::NumberFormatter::withLocale(locale))});
    return std::unique_ptr<PluralSelector>(new PluralSelector(std::move(impl)));
}

std::string PluralSelector::select(const PreparedNumber& number) const {
    UErrorCode status = U_ZERO_ERROR;
    if (const std::optional<std::int64_t> integer = shown_integer(number)) {
        // Operands of an integer shown bare: i = n, v = f = t = 0, as its double gives them.
        std::string out;
        impl_->rules->select(static_cast<double>(*integer)).toUTF8String(out);
        return out;
    }
    const std::string digits = number.value.plain_text();
    const nf::FormattedNumber formatted =
        impl_->formatter.for_number(number).formatDecimal(icu::StringPiece(digits), status);
    const icu::UnicodeString category = impl_->rules->select(formatted, status);
    if (U_FAILURE(status)) return "other";
    std::string out;
    category.toUTF8String(out);
    return out;
}

}  // namespace yat::localization::decimal
