/*
 * Turns the raw numbers and text of a canvas's display list into data ready for painting.
 * set_display_list replaces a list's whole content; the parse functions are independent of it,
 * keep no state, and each turn one string into stops, a path or dash lengths. They share the
 * helpers that cut text into items and read numbers, so spacing and number forms behave alike in
 * each format. Bad text raises no error: a reader keeps what came before it, except that path data
 * reads a bad coordinate as 0 and goes on.
 */
#include "drawing/display_list.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace yat::xaml {

namespace gfx = platform::gfx;

namespace {

// A decimal number at the start of `text`: optional minus, digits, fraction,
// exponent. "inf" and "nan" are no numbers of these formats.
std::optional<float> leading_number(std::string_view text, const char** end) {
    if (text.empty()) return std::nullopt;
    char first = text.front();
    // from_chars would accept "inf" and "nan", so the first character is checked here, and the one
    // after a minus on the next line.
    if (first != '-' && first != '.' && (first < '0' || first > '9')) return std::nullopt;
    if (first == '-' && (text.size() < 2 || (text[1] != '.' && (text[1] < '0' || text[1] > '9')))) return std::nullopt;
    float value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A lone "." or "-." passes the checks above but holds no digit; from_chars then leaves ptr at
    // the start.
    if (ptr == text.data()) return std::nullopt;
    // Out of range: from_chars leaves the value alone; the platform would read an infinity or 0.
    if (ec == std::errc::result_out_of_range) value = 0;
    *end = ptr;
    return value;
}

// A whole token as a number, or nothing.
std::optional<float> number_token(std::string_view token) {
    const char* end = nullptr;
    auto value = leading_number(token, &end);
    // The number must fill the token: "12px" reads as 12 but ends at the p, so it is refused.
    if (!value || end != token.data() + token.size()) return std::nullopt;
    return value;
}

// Items between separators, empty ones skipped.
std::vector<std::string_view> split_items(std::string_view text, std::string_view separators) {
    // The items are views into `text`, so its characters must outlive them.
    std::vector<std::string_view> items;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find_first_of(separators, i);
        if (j == std::string_view::npos) j = text.size();
        if (j > i) items.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return items;
}

}  // namespace

void set_display_list(CanvasDisplayList& list, const double* values, std::int32_t count, const char* strings) {
    if (values != nullptr && count > 0)
        list.values.assign(values, values + count);
    else
        list.values.clear();
    list.strings.clear();
    std::string_view text = strings != nullptr ? std::string_view(strings) : std::string_view();
    for (;;) {
        std::size_t cut = text.find('\x1F');
        // Without a separator, cut is npos and substr takes the whole rest, so the last piece is
        // stored before the loop ends. "a", 0x1F, 0x1F, "b" gives three strings, the middle one
        // empty, which keeps later strings at their positions.
        list.strings.emplace_back(text.substr(0, cut));
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
}

std::vector<GradientStopValue> parse_gradient_stops(std::string_view text) {
    std::vector<GradientStopValue> stops;
    for (std::string_view item : split_items(text, " ")) {
        const char* end = nullptr;
        auto offset = leading_number(item, &end);
        std::size_t used = static_cast<std::size_t>(end - item.data());
        // Exactly one separator, then at least one hex digit.
        if (!offset || used + 1 >= item.size()) break;
        std::string_view hex = item.substr(used + 1);
        std::uint64_t argb = 0;
        auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), argb, 16);
        // Reading into 64 bits lets a value such as 1FFFFFFFF be seen as too large before it is
        // narrowed.
        if (ptr == hex.data() || ec != std::errc() || argb > 0xFFFFFFFFu) break;
        auto packed = static_cast<std::uint32_t>(argb);
        // Cut from the top byte down: "0.5,80FF0000" gives position 0.5 and the bytes 80, FF, 00,
        // 00.
        stops.push_back({*offset, Colour{static_cast<std::uint8_t>(packed >> 24), static_cast<std::uint8_t>(packed >> 16),
                                         static_cast<std::uint8_t>(packed >> 8), static_cast<std::uint8_t>(packed)}});
    }
    // leading_number lets no NaN through, so the comparison gives a valid order.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStopValue& a, const GradientStopValue& b) { return a.position < b.position; });
    return stops;
}

gfx::Path parse_polygon_points(std::string_view text) {
    std::vector<float> numbers;
    for (std::string_view item : split_items(text, " ,")) {
        auto value = number_token(item);
        if (!value) break;
        numbers.push_back(*value);
    }
    gfx::Path path;
    path.fill_rule = gfx::FillRule::nonzero;
    // With seven numbers, i takes 0, 2 and 4: one move, two lines, and the seventh number is left
    // over.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
        gfx::Point p{numbers[i], numbers[i + 1]};
        if (i == 0)
            path.move_to(p);
        else
            path.line_to(p);
    }
    if (numbers.size() >= 2) path.close();
    return path;
}

gfx::Path parse_path_data(std::string_view text, std::int64_t fill_rule) {
    std::vector<std::string_view> tokens = split_items(text, " ");
    std::size_t at = 0;
    // Takes one token per call, fit or not. A missing or malformed coordinate is 0, so "M 10 20 L
    // 30" draws a line to (30, 0).
    auto next = [&]() -> double {
        if (at >= tokens.size()) return 0;
        return number_token(tokens[at++]).value_or(0.0f);
    };
    auto point = [&]() {
        double x = next();
        return gfx::Point{x, next()};
    };
    gfx::Path path;
    path.fill_rule = fill_rule == 1 ? gfx::FillRule::even_odd : gfx::FillRule::nonzero;
    bool figure = false;
    while (at < tokens.size()) {
        std::string_view token = tokens[at++];
        // Longer tokens become a null character, which matches no command, so surplus numbers are
        // passed over.
        char command = token.size() == 1 ? token[0] : '\0';
        if (command == 'M') {
            path.move_to(point());
            figure = true;
        } else if (!figure) {
            // Drawing commands need a start point; tokens before the first M are dropped one at a
            // time.
            continue;
        } else if (command == 'L') {
            path.line_to(point());
        } else if (command == 'Q') {
            // Named first because C++ leaves the order of function arguments open, and each
            // point() call consumes tokens.
            gfx::Point control = point();
            path.quadratic_to(control, point());
        } else if (command == 'C') {
            gfx::Point c1 = point();
            gfx::Point c2 = point();
            path.cubic_to(c1, c2, point());
        } else if (command == 'Z') {
            path.close();
        }
    }
    return path;
}

std::vector<double> parse_dash_pattern(std::string_view text) {
    std::vector<double> lengths;
    for (std::string_view item : split_items(text, " ")) {
        auto value = number_token(item);
        if (!value) break;
        lengths.push_back(*value);
    }
    return lengths;
}

}  // namespace yat::xaml
