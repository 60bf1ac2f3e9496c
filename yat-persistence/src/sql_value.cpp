/*
 * Compares SQL values and renders them as readable text. debug_form picks a form by tag, leaving
 * doubles to real_form and strings to text_form, and value_into_text uses it to describe a value
 * that is not TEXT in its error.
 */
#include "yat/persistence/sql_value.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace yat::persistence {

bool values_equal(const SqlValue& a, const SqlValue& b) noexcept {
    // No conversion between kinds: Int 1 and Real 1.0 differ. Equal tags also let the switch read
    // both sides through the same accessor.
    if (a.tag() != b.tag()) return false;
    switch (a.tag()) {
        case SqlTag::Null: return true;
        case SqlTag::Int: return *a.as_int() == *b.as_int();
        case SqlTag::Real: return *a.as_real() == *b.as_real();  // -0.0 == 0.0, NaN != NaN
        case SqlTag::Text: return *a.as_text() == *b.as_text();
        case SqlTag::Blob: return *a.as_blob() == *b.as_blob();
    }
    return false;
}

// Compares pairwise in order; two empty spans are equal.
bool values_equal(std::span<const SqlValue> a, std::span<const SqlValue> b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!values_equal(a[i], b[i])) return false;
    return true;
}

namespace {

// Shortest digits that read back as the same double, laid out in plain notation
// with at least one digit after the point, or as "{mantissa}e{exponent}" when the
// magnitude is at least 1e16 or below 1e-4.
std::string real_form(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // Without a precision argument to_chars gives the shortest round-trip digits, which for a
    // double fit easily in 64 bytes.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));  // "-2.5e-05"
    std::string sign;
    if (sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    auto e = sci.find('e');
    std::string_view mantissa = sci.substr(0, e);
    // The exponent is copied into a string because atoi needs a terminator that the view lacks; it
    // accepts the plus sign in "+16".
    int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits.push_back(c);
    const double magnitude = std::fabs(value);
    // Zero is excluded because it would otherwise count as below 1e-4; it comes out as "0.0", or
    // "-0.0" with the sign kept.
    if (magnitude != 0.0 && (magnitude >= 1e16 || magnitude < 1e-4))
        return fmt::format("{}{}e{}", sign, mantissa, exponent);
    std::string out = sign;
    // 0.0025 arrives as "2.5e-03": two zeros follow the point, then the digits 25.
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
    // 1500 has digits 15 and four integer places, so two zeros are padded to give "1500.0". 12.5
    // has digits 125 and two integer places, so it is split by the other branch.
    if (digits.size() <= integer_digits) {
        out += digits;
        out.append(integer_digits - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, integer_digits);
        out += '.';
        out += digits.substr(integer_digits);
    }
    return out;
}

std::string text_form(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += fmt::format("\\u{{{:x}}}", c);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            // C1 controls U+0080..U+009F
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string debug_form(const SqlValue& value) {
    switch (value.tag()) {
        case SqlTag::Null: return "Null";
        case SqlTag::Int: return fmt::format("Int({})", *value.as_int());
        case SqlTag::Real: return fmt::format("Real({})", real_form(*value.as_real()));
        case SqlTag::Text: return fmt::format("Text({})", text_form(*value.as_text()));
        // Bytes are listed in decimal, as in Blob([1, 255]).
        case SqlTag::Blob: return fmt::format("Blob([{}])", fmt::join(*value.as_blob(), ", "));
    }
    return "Null";
}

StoreResult<std::string> value_into_text(SqlValue value) {
    // The parameter is this function's own object, so the string can be moved out of it without a
    // copy. Nothing is converted: Int 5 fails with "expected TEXT, found Int(5)".
    if (auto* text = value.as_text()) return std::move(*const_cast<std::string*>(text));
    return store_error(ErrorKind::Decode, fmt::format("expected TEXT, found {}", debug_form(value)));
}

}  // namespace yat::persistence
