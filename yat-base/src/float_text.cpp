#include "yat/base/float_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace yat {

void append_shortest_text(std::string& out, double value) {
    // `std::to_chars` writes "nan"; the texts built on this one want "NaN".
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    std::array<char, 400> buffer;  // the longest fixed form of a double is 300-odd digits
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    out.append(buffer.data(), result.ptr);
}

std::string shortest_text(double value) {
    std::string out;
    append_shortest_text(out, value);
    return out;
}

std::string float_text(double value) {
    std::string out = shortest_text(value);
    if (std::isfinite(value) && out.find('.') == std::string::npos) out += ".0";
    return out;
}

}  // namespace yat
