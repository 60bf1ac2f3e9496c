/*
 * Reads the line-based icon text into a VectorIcon, and one record's path data into figures or a
 * XAML geometry. parse_vector_icon splits the lines and lets IconHeadScanner read the fields
 * before the tab, but stores the path data unread. parse_icon_path_data reads that string when a
 * builder needs it, taking coordinates through icon_path_number. The steps differ in strictness: a
 * malformed line is dropped and the others go on, while one bad command makes the whole path data
 * invalid.
 */
#include "drawing/vector_icon.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace yat::xaml {

namespace {

namespace media = ::xaml::Microsoft::UI::Xaml::Media;

// A fixed set, whatever the locale. Path data separates with space and comma only: a tab before a
// number is skipped there, but a tab before a command makes the data invalid.
bool icon_is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool icon_is_digit(char c) { return c >= '0' && c <= '9'; }

// The fields of a record's head as the C reader's conversions take them: white
// space skipped before each, a field that cannot be read ends the scan.
class IconHeadScanner {
public:
    // Keeps a view, so the text must outlive the scanner. Each reader moves rest_ past what it
    // took and leaves a field it cannot read in place.
    explicit IconHeadScanner(std::string_view text) : rest_(text) {}

    bool literal(char c) {
        if (rest_.empty() || rest_.front() != c) return false;
        rest_.remove_prefix(1);
        return true;
    }
    // At most `width` characters that are not white space.
    std::optional<std::string> token(std::size_t width) {
        skip_space();
        std::size_t n = 0;
        while (n < rest_.size() && n < width && !icon_is_c_space(rest_[n])) ++n;
        if (n == 0) return std::nullopt;
        std::string out(rest_.substr(0, n));
        rest_.remove_prefix(n);
        return out;
    }
    // A decimal integer with an optional sign; out of range saturates.
    std::optional<long long> integer() {
        skip_space();
        std::string_view s = rest_;
        bool negative = false;
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
            negative = s.front() == '-';
            s.remove_prefix(1);
        }
        std::size_t n = 0;
        while (n < s.size() && icon_is_digit(s[n])) ++n;
        if (n == 0) return std::nullopt;
        unsigned long long magnitude = 0;
        auto [end, error] = std::from_chars(s.data(), s.data() + n, magnitude);
        (void)end;
        constexpr auto most = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        // On overflow from_chars leaves magnitude untouched, hence the error test beside the
        // limit. The cap keeps the negation below in range; the lowest long long therefore comes
        // out one higher.
        if (error == std::errc::result_out_of_range || magnitude > most) magnitude = most;
        // Only the digits are taken: 1.5 reads as 1 and leaves .5 for the next field.
        rest_ = s.substr(n);
        auto value = static_cast<long long>(magnitude);
        return negative ? -value : value;
    }
    // A decimal floating-point number (or inf and nan) with an optional sign.
    std::optional<double> number() {
        skip_space();
        std::string_view s = rest_;
        bool plus = !s.empty() && s.front() == '+';
        if (plus) s.remove_prefix(1);
        // from_chars takes a minus but no plus, so the plus was removed by hand; without this test
        // +-5 would read as -5.
        if (plus && !s.empty() && s.front() == '-') return std::nullopt;
        double value = 0;
        auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (end == s.data()) return std::nullopt;
        // No value is stored on a range error, but end still marks the whole number, so scanning
        // can go on after it.
        if (error == std::errc::result_out_of_range) value = out_of_range_value(s.substr(0, end - s.data()));
        rest_ = s.substr(static_cast<std::size_t>(end - s.data()));
        return value;
    }

private:
    void skip_space() {
        while (!rest_.empty() && icon_is_c_space(rest_.front())) rest_.remove_prefix(1);
    }
    // Too large overflows to infinity, too small underflows to 0, as the C reader answers.
    static double out_of_range_value(std::string_view text) {
        bool negative = !text.empty() && text.front() == '-';
        auto e = text.find_first_of("eE");
        // The exponent's sign decides: 1e-400 becomes 0 and 1e400 infinity.
        bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }

    std::string_view rest_;
};

// The number grammar of path data: [sign] digits [. digits] [exponent], or
// [sign] . digits; nothing read (and nothing consumed) when it does not match.
std::optional<float> icon_path_number(std::string_view data, std::size_t& pos) {
    // pos moves only on success, so after a failure the caller still stands at the same character.
    std::size_t at = pos;
    while (at < data.size() && icon_is_c_space(data[at])) ++at;
    bool negative = false;
    if (at < data.size() && (data[at] == '+' || data[at] == '-')) negative = data[at++] == '-';
    std::size_t body = at;
    std::size_t whole = 0, fraction = 0;
    while (at < data.size() && icon_is_digit(data[at])) ++at, ++whole;
    if (at < data.size() && data[at] == '.') {
        std::size_t dot = at++;
        while (at < data.size() && icon_is_digit(data[at])) ++at, ++fraction;
        // A dot without digits after it belongs to the number only if digits came before: "1." is
        // read whole, a lone dot is no number. A second dot starts a new number, so 1.5.5 gives
        // 1.5 and 0.5.
        if (fraction == 0) at = whole > 0 ? dot + 1 : dot;
    }
    if (whole == 0 && fraction == 0) return std::nullopt;
    bool tiny = false;
    if (at < data.size() && (data[at] == 'e' || data[at] == 'E')) {
        std::size_t e = at + 1;
        bool minus = e < data.size() && data[e] == '-';
        if (e < data.size() && (data[e] == '+' || data[e] == '-')) ++e;
        // An e without digits is not part of the number and stays unread.
        if (e < data.size() && icon_is_digit(data[e])) {
            while (e < data.size() && icon_is_digit(data[e])) ++e;
            at = e;
            tiny = minus;
        }
    }
    float value = 0;
    // The text matched above starts after the sign with a digit or a dot, so inf and nan cannot
    // get in here.
    auto [end, error] = std::from_chars(data.data() + body, data.data() + at, value);
    if (error == std::errc::result_out_of_range) {
        // Out of single-precision range: large or small by its own digits.
        double wide = 0;
        auto [wide_end, wide_error] = std::from_chars(data.data() + body, data.data() + at, wide);
        (void)wide_end;
        // 1e39 fits a double and is at least 1, so it becomes infinity; 1e-60 becomes 0. Where a
        // double fails too, the exponent's sign decides.
        bool large = wide_error == std::errc{} ? std::fabs(wide) >= 1 : !tiny;
        value = large ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (end != data.data() + at) {
        return std::nullopt;
    }
    pos = at;
    return negative ? -value : value;
}

}  // namespace

bool VectorIcon::usable() const {
    // NaN fails the comparison with 0, while infinity needs the isfinite tests. Both sizes start
    // at 0, so text without a V line is not usable.
    return !paths.empty() && width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height);
}

std::uint32_t parse_icon_colour(std::string_view token) {
    if (token.size() != 9 || token.front() != '#') return 0;
    std::uint32_t value = 0;
    for (char c : token.substr(1)) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        // The digits read so far count: #FF00zz11 gives 0x0000FF00.
        if (digit < 0) break;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

VectorIcon parse_vector_icon(const char* text) {
    VectorIcon icon;
    if (text == nullptr) return icon;
    std::string_view rest(text);
    while (!rest.empty()) {
        std::size_t lf = rest.find('\n');
        // Lines end at LF alone; a CR before it stays in the path data, which is then invalid.
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
        if (line.empty()) continue;
        if (line.front() == 'V') {
            IconHeadScanner scan(line.substr(1));
            if (auto w = scan.number()) {
                // Stored at once, so a V line without a readable height still changes the width. A
                // later V line overrides an earlier one.
                icon.width = *w;
                if (auto h = scan.number()) icon.height = *h;
            }
        } else if (line.front() == 'P') {
            std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) continue;
            // The scanner counts a tab as white space, so without this cut a record lacking a cap
            // would take the start of its path data as one.
            IconHeadScanner scan(line.substr(0, tab));
            scan.literal('P');
            auto fill = scan.token(31);
            auto rule = fill ? scan.integer() : std::nullopt;
            auto stroke = rule ? scan.token(31) : std::nullopt;
            auto width = stroke ? scan.number() : std::nullopt;
            // Each field is read only if the one before it was, so an empty width stands for a
            // failure anywhere in the chain.
            if (!width) continue;
            VectorIconPath path;
            path.data = std::string(line.substr(tab + 1));
            path.fill = parse_icon_colour(*fill);
            path.even_odd = *rule != 0;
            path.stroke = parse_icon_colour(*stroke);
            path.stroke_width = *width;
            if (auto cap = scan.token(15)) {
                path.cap = std::move(*cap);
                // A join can only follow a cap; another word, such as Flat, holds the cap's place
                // and leaves the caps flat.
                if (auto join = scan.token(15)) path.join = std::move(*join);
            }
            icon.paths.push_back(std::move(path));
        }
    }
    return icon;
}

// For example, M1,2L3-4Z gives one closed figure from (1, 2) with a line to (3, -4); the minus is
// enough to separate the numbers.
std::optional<std::vector<IconFigure>> parse_icon_path_data(std::string_view data) {
    std::vector<IconFigure> figures;
    std::size_t pos = 0;
    auto skip_separators = [&] {
        while (pos < data.size() && (data[pos] == ' ' || data[pos] == ',')) ++pos;
    };
    auto point = [&] {
        IconPoint p;
        skip_separators();
        // A missing coordinate counts as 0 and consumes nothing: a final L5 draws to (5, 0).
        p.x = icon_path_number(data, pos).value_or(0.0f);
        skip_separators();
        p.y = icon_path_number(data, pos).value_or(0.0f);
        return p;
    };
    for (;;) {
        skip_separators();
        if (pos >= data.size()) break;
        // A command letter must be repeated for each set of points: in L1 1 2 2 the third number
        // stands where a command is due, so the data is invalid.
        char command = data[pos++];
        if (command == 'M') {
            figures.push_back(IconFigure{point(), false, {}});
        } else if (command == 'L' || command == 'C') {
            if (figures.empty()) return std::nullopt;
            IconSegment segment;
            segment.cubic = command == 'C';
            for (int i = 0; i < (segment.cubic ? 3 : 1); ++i) segment.points[i] = point();
            figures.back().segments.push_back(segment);
        } else if (command == 'Z' || command == 'z') {
            // The figure stays the last one, so an L after Z is added to the same closed figure.
            if (!figures.empty()) figures.back().closed = true;
        } else {
            return std::nullopt;
        }
    }
    if (figures.empty()) return std::nullopt;
    return figures;
}

media::PathGeometry build_path_geometry(const VectorIconPath& path) {
    std::optional<std::vector<IconFigure>> figures = parse_icon_path_data(path.data);
    if (!figures) return nullptr;
    auto to_point = [](IconPoint p) { return ::xaml::Windows::Foundation::Point{p.x, p.y}; };
    try {
        media::PathGeometry geometry;
        // The rule works across all figures of the record: an inner figure is a hole under
        // EvenOdd, but under Nonzero only if it runs the opposite way.
        geometry.FillRule(path.even_odd ? media::FillRule::EvenOdd : media::FillRule::Nonzero);
        for (const IconFigure& f : *figures) {
            media::PathFigure figure;
            figure.StartPoint(to_point(f.start));
            // Set whatever the record's paint; whether the area shows depends on the Fill brush
            // the caller gives the Path.
            figure.IsFilled(true);
            figure.IsClosed(f.closed);
            for (const IconSegment& s : f.segments) {
                if (s.cubic) {
                    media::BezierSegment curve;
                    curve.Point1(to_point(s.points[0]));
                    curve.Point2(to_point(s.points[1]));
                    curve.Point3(to_point(s.points[2]));
                    figure.Segments().Append(curve);
                } else {
                    media::LineSegment line;
                    line.Point(to_point(s.points[0]));
                    figure.Segments().Append(line);
                }
            }
            geometry.Figures().Append(figure);
        }
        return geometry;
    } catch (const ::xaml::hresult_error&) {
        return nullptr;
    }
}

}  // namespace yat::xaml
