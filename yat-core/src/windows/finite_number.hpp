// The decimal numbers the shell reads from files and the environment.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace yat::core::detail {

// A finite decimal number filling the whole text: an optional sign ("+" too),
// digits with an optional fraction and exponent. No blanks, no "inf" or "nan", no
// hexadecimal, and no dependence on the C locale.
inline std::optional<double> parse_finite_number(std::string_view text) noexcept {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace yat::core::detail
