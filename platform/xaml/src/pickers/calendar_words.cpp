// What a calendar shows in a language, from ICU's CLDR data: the first day of
// the week, the weekdays' names, a month with its year and a short date.
#include <memory>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "pickers/calendar.hpp"
#include "yat/spec/date.hpp"

namespace xaml::impl {

namespace {

std::u16string to_u16(const icu::UnicodeString& text) { return {text.getBuffer(), static_cast<std::size_t>(text.length())}; }

// One language's formatters, kept while the language stays the thread's last.
struct Words {
    std::string language;
    icu::Locale locale;
    int first_day = 0;  // 0 Sunday ... 6 Saturday
    std::u16string weekdays[7];
    std::unique_ptr<icu::SimpleDateFormat> month_and_year, short_date;
};

// A formatter of the skeleton's fields in the locale's order, on days at midnight UTC.
std::unique_ptr<icu::SimpleDateFormat> formatter(const icu::Locale& locale, const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return nullptr;
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status)) return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    format->setTimeZone(*icu::TimeZone::getGMT());
    return format;
}

const Words& words(const std::string& language) {
    static thread_local std::unique_ptr<Words> last;
    std::string tag = language.empty() ? "en-US" : language;
    if (last && last->language == tag) return *last;
    auto w = std::make_unique<Words>();
    w->language = tag;
    UErrorCode status = U_ZERO_ERROR;
    w->locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || w->locale.isBogus()) w->locale = icu::Locale::getUS();
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(w->locale, status));
    if (U_SUCCESS(status)) w->first_day = static_cast<int>(calendar->getFirstDayOfWeek(status)) - UCAL_SUNDAY;
    if (U_FAILURE(status) || w->first_day < 0 || w->first_day > 6) w->first_day = 0;
    status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(w->locale, status);
    if (U_SUCCESS(status)) {
        std::int32_t count = 0;
        const icu::UnicodeString* names =
            symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::ABBREVIATED);
        // ICU counts weekdays from 1 (Sunday); index 0 is empty. A calendar's
        // column is narrow: the abbreviation's first two characters ("Su", "Mo").
        for (int d = 0; d < 7 && d + 1 < count; ++d) {
            const icu::UnicodeString& name = names[d + 1];
            w->weekdays[d] = to_u16(name.tempSubString(0, name.moveIndex32(0, 2)));
        }
    }
    w->month_and_year = formatter(w->locale, "yMMMM");
    w->short_date = formatter(w->locale, "yMd");
    last = std::move(w);
    return *last;
}

std::u16string format_day(icu::SimpleDateFormat* format, Day day) {
    if (!format) return {};
    UDate at = static_cast<UDate>(yat::spec::days_from_civil(day.year, day.month, day.day)) * U_MILLIS_PER_DAY;
    icu::UnicodeString out;
    format->format(at, out);
    return to_u16(out);
}

}  // namespace

int first_day_of_week(const std::string& language) { return words(language).first_day; }

std::u16string weekday_name(const std::string& language, int weekday) { return words(language).weekdays[weekday % 7]; }

std::u16string month_and_year(const std::string& language, int year, int month) {
    return format_day(words(language).month_and_year.get(), {year, month, 1});
}

std::u16string short_date(const std::string& language, Day day) {
    std::u16string text = format_day(words(language).short_date.get(), day);
    if (!text.empty()) return text;
    // Without the locale's data: M/d/yyyy, as the default language writes it.
    return to_hstring(std::to_string(day.month) + "/" + std::to_string(day.day) + "/" + std::to_string(day.year)).str();
}

int weekday_of(Day day) {
    // 1970-01-01 was a Thursday.
    auto days = yat::spec::days_from_civil(day.year, day.month, day.day);
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

}  // namespace xaml::impl
