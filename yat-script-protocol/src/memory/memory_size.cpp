/*
 * Turns a size text such as "1.5 KiB" into an exact byte count with 128-bit integers and no
 * floating point. The text is cut into a number and a unit, and the fraction's digits become a
 * power-of-ten scale. The unit is multiplied in before the scale is divided out, so a remainder
 * shows that the size is not a whole number of bytes.
 */
#include "yat/script_protocol/memory/memory_size.hpp"

#include <array>
#include <limits>
#include <string>
#include <utility>

#include "memory/memory_size_value.hpp"
#include "yat/base/white_space.hpp"

namespace yat::script_protocol {

namespace {

using Wide = unsigned __int128;  // 10^38 × 2^40 overflows; every check below catches it

// Names are in lower case because `unit_multiplier` lowers its input before comparing. A missing
// unit means bytes; "k" and "kb" are 1000, and only the "ib" forms are powers of two.
constexpr std::array<std::pair<std::string_view, std::uint64_t>, 14> units{{
    {"", 1},
    {"b", 1},
    {"k", 1'000},
    {"kb", 1'000},
    {"m", 1'000'000},
    {"mb", 1'000'000},
    {"g", 1'000'000'000},
    {"gb", 1'000'000'000},
    {"t", 1'000'000'000'000},
    {"tb", 1'000'000'000'000},
    {"kib", 1ull << 10},
    {"mib", 1ull << 20},
    {"gib", 1ull << 30},
    {"tib", 1ull << 40},
}};

std::optional<std::uint64_t> unit_multiplier(std::string_view unit) {
    std::string lower(unit);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& [name, multiplier] : units)
        if (name == lower) return multiplier;
    return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits as an exact 128-bit number; none when it does not fit.
std::optional<Wide> read_digits(std::string_view digits) {
    // Expects nothing but digits, which the caller has made sure of. No digits give 0, the value
    // wanted for an absent fraction.
    Wide value = 0;
    constexpr Wide largest = ~Wide{0};
    for (char c : digits) {
        const auto digit = static_cast<unsigned>(c - '0');
        // Tested before the multiplication, since unsigned arithmetic would wrap silently and
        // leave nothing to detect afterwards.
        if (value > (largest - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Leaves `value` unchanged when the product would not fit.
bool multiply(Wide& value, Wide by) {
    if (by != 0 && value > ~Wide{0} / by) return false;
    value *= by;
    return true;
}

}  // namespace

std::optional<std::uint64_t> parse_memory_size(std::string_view text) {
    text = trim_white_space(text);
    std::size_t number_end = 0;
    while (number_end < text.size() && (is_digit(text[number_end]) || text[number_end] == '.')) ++number_end;
    // The scan takes every point it meets, so "1.2.3" gets here whole and is refused when its
    // fraction "2.3" turns out to hold a point. For "-5" the number is empty and the unit lookup
    // fails.
    const std::string_view number = text.substr(0, number_end);
    const auto multiplier = unit_multiplier(trim_white_space(text.substr(number_end)));
    if (!multiplier) return std::nullopt;

    const std::size_t point = number.find('.');
    const std::string_view integer = number.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : number.substr(point + 1);
    // Digits are needed on both sides of a point: ".5" stops here and "5." at the fraction check.
    if (integer.empty()) return std::nullopt;
    if (point != std::string_view::npos) {
        if (fraction.empty()) return std::nullopt;
        for (char c : fraction)
            if (!is_digit(c)) return std::nullopt;
    }

    Wide scale = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i)
        if (!multiply(scale, 10)) return std::nullopt;  // past 38 fraction digits
    auto whole = read_digits(integer);
    auto part = read_digits(fraction);
    if (!whole || !part) return std::nullopt;
    Wide total = *whole;
    if (!multiply(total, scale) || total > ~Wide{0} - *part) return std::nullopt;
    total += *part;
    if (!multiply(total, *multiplier)) return std::nullopt;
    // "1.5KiB" has scale 10 and total 15; 15 × 1024 = 15360 divides evenly and gives 1536.
    // "0.1KiB" gives 1024, which leaves 4, and is refused.
    if (total % scale != 0) return std::nullopt;  // not a whole number of bytes
    const Wide bytes = total / scale;
    if (bytes > std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
    return static_cast<std::uint64_t>(bytes);
}

std::expected<std::uint64_t, std::string> deserialize_memory_size(HeldValue&& value) {
    // An unsigned number is already a byte count and is taken as it is; other numeric alternatives
    // fall through to the last message.
    if (auto* n = std::get_if<std::uint64_t>(&value.data)) return *n;
    if (auto* text = std::get_if<std::string>(&value.data)) {
        if (auto bytes = parse_memory_size(*text)) return *bytes;
        return std::unexpected("memory size must be a non-negative whole byte count within u64, e.g. 500MB, 1G, or 512MiB");
    }
    return std::unexpected("data did not match any variant of untagged enum Input");
}

}  // namespace yat::script_protocol
