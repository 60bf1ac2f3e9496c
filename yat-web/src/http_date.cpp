/*
 * Reads an HTTP date by trying three fixed layouts in turn on the whole text. Each reader walks a
 * `Cursor` from left to right and ignores the result of the single steps: a failure sticks, so one
 * `done` at the end tells whether all of them matched. The `Fields` it fills are only known to
 * have the right shape; `to_seconds` then checks their ranges and computes the Unix time. The
 * current year matters only to the layout with a two-digit year.
 */
#include "yat/web/http_date.hpp"

#include <array>

#include "yat/spec/date.hpp"

namespace yat::web {
namespace {

constexpr std::array<std::string_view, 7> short_days{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> long_days{"Monday", "Tuesday", "Wednesday", "Thursday",
                                                     "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the text from left to right; every step either consumes exactly what it
// expects or leaves the cursor failed.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    // `pos_` moves only over characters that matched, so it never passes the end of the text and
    // `substr` cannot throw. Near the end `substr` returns a shorter piece, which simply does not
    // match.
    bool literal(std::string_view expected) {
        if (!ok_ || text_.substr(pos_, expected.size()) != expected) return ok_ = false;
        pos_ += expected.size();
        return true;
    }
    template <std::size_t N>
    int name(const std::array<std::string_view, N>& names) {
        // No name in these tables is a prefix of another in the same table, so the first match is
        // the only one. The -1 of a failure must not be used as an index; the readers drop the
        // fields when `done` is false.
        for (std::size_t i = 0; i < N; ++i) {
            if (ok_ && text_.substr(pos_, names[i].size()) == names[i]) {
                pos_ += names[i].size();
                return static_cast<int>(i);
            }
        }
        ok_ = false;
        return -1;
    }
    // Takes exactly `count` digits. A further digit is left for the next step to refuse, and with
    // at most four digits the value cannot overflow.
    int digits(std::size_t count) {
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!ok_ || pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') {
                ok_ = false;
                return 0;
            }
            value = value * 10 + (text_[pos_++] - '0');
        }
        return value;
    }
    // asctime's day: two digits, or a space and one digit.
    int padded_day() {
        // In "Nov  6" the caller's literal has consumed the first space, so the one seen here is
        // the padding.
        if (ok_ && pos_ < text_.size() && text_[pos_] == ' ') {
            ++pos_;
            return digits(1);
        }
        return digits(2);
    }
    // Text left over after the last field is a failure too.
    bool done() const { return ok_ && pos_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

struct Fields {
    std::int64_t year = 0;
    int month = 0;  // 0..11
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

void read_time(Cursor& in, Fields& f) {
    f.hour = in.digits(2);
    in.literal(":");
    f.minute = in.digits(2);
    in.literal(":");
    f.second = in.digits(2);
}

std::optional<Fields> read_fixdate(std::string_view text) {
    Cursor in(text);
    Fields f;
    in.name(short_days);
    in.literal(", ");
    f.day = in.digits(2);
    in.literal(" ");
    f.month = in.name(months);
    in.literal(" ");
    f.year = in.digits(4);
    in.literal(" ");
    read_time(in, f);
    in.literal(" GMT");
    if (!in.done()) return std::nullopt;
    return f;
}

std::optional<Fields> read_rfc850(std::string_view text, std::int64_t current_year) {
    Cursor in(text);
    Fields f;
    in.name(long_days);
    in.literal(", ");
    f.day = in.digits(2);
    in.literal("-");
    f.month = in.name(months);
    in.literal("-");
    const int two_digits = in.digits(2);
    in.literal(" ");
    read_time(in, f);
    in.literal(" GMT");
    if (!in.done()) return std::nullopt;
    // The year with these last two digits that is at most 50 years ahead.
    std::int64_t year = current_year - current_year % 100 + two_digits;
    // The result lies from 49 years before the current year to 50 after it. In 2026, "94" starts
    // as 2094, past 2076, and becomes 1994, while "76" stays 2076. In 2080, "10" starts as 2010,
    // not after 2030, and becomes 2110.
    if (year > current_year + 50) year -= 100;
    if (year <= current_year - 50) year += 100;
    f.year = year;
    return f;
}

std::optional<Fields> read_asctime(std::string_view text) {
    Cursor in(text);
    Fields f;
    in.name(short_days);
    in.literal(" ");
    f.month = in.name(months);
    in.literal(" ");
    f.day = in.padded_day();
    in.literal(" ");
    read_time(in, f);
    in.literal(" ");
    f.year = in.digits(4);
    if (!in.done()) return std::nullopt;
    return f;
}

std::optional<std::int64_t> to_seconds(const Fields& f) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` counts from 0, so 1 is February. It is a valid index here because the readers return
    // fields only when the month name matched.
    const int length = f.month == 1 && yat::spec::is_leap_year(f.year) ? 29 : lengths[f.month];
    if (f.day < 1 || f.day > length || f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
    // 6 November 1994 is day 9075 and 08:49:37 is second 31777 of it, which gives 784111777.
    return yat::spec::days_from_civil(f.year, f.month + 1, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
}

}  // namespace

std::optional<std::int64_t> parse_http_date(std::string_view text, std::int64_t now) noexcept {
    std::int64_t days = now / 86400;
    // Division rounds toward zero, so times before 1970 need the day below: -1 must be day -1, in
    // 1969, and not day 0.
    if (now % 86400 < 0) --days;
    const std::int64_t current_year = yat::spec::civil_from_days(days).year;
    // The first layout that matches decides, even when `to_seconds` then refuses the values.
    // Nothing is lost, since the text after the weekday name differs between the layouts.
    if (auto f = read_fixdate(text)) return to_seconds(*f);
    if (auto f = read_rfc850(text, current_year)) return to_seconds(*f);
    if (auto f = read_asctime(text)) return to_seconds(*f);
    return std::nullopt;
}

std::optional<std::int64_t> parse_http_date(std::string_view text) noexcept {
    return parse_http_date(text, yat::spec::now_unix_seconds());
}

}  // namespace yat::web
