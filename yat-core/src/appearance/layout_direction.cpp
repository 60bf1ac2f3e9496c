/*
 * Answers whether layout runs right to left and remembers the answer. An explicit set_layout_rtl
 * decides it; otherwise the first question decides it from the language in YAT_LOCALE.
 */
#include "yat/core/appearance/layout_direction.hpp"

#include <array>

#include "appearance/appearance_group.hpp"
#include "yat/base/env.hpp"

namespace yat::core {

namespace {

constexpr std::uint8_t left_to_right = 0;
constexpr std::uint8_t right_to_left = 1;

}  // namespace

// Only the part before the first "-" or "_" counts, in either case: "AR-eg" gives "ar" and true,
// "en_US" gives false, and a three-letter code gives false.
bool is_rtl_language(std::string_view tag) {
    const std::string_view language = tag.substr(0, tag.find_first_of("-_"));
    if (language.size() != 2) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    const char code[2] = {lower(language[0]), lower(language[1])};
    static constexpr std::array<std::string_view, 11> rtl = {"ar", "he", "iw", "fa", "ur", "ps",
                                                            "sd", "ug", "yi", "dv", "ku"};
    for (std::string_view r : rtl)
        if (r == std::string_view(code, 2)) return true;
    return false;
}

void set_layout_rtl(bool rtl) { appearance_group().locale_direction = rtl ? right_to_left : left_to_right; }

bool locale_is_rtl() {
    std::uint8_t& direction = appearance_group().locale_direction;
    // Any value but the two directions means undecided. The answer is written back through the
    // reference, so the variable is read once and later changes to it have no effect.
    if (direction != left_to_right && direction != right_to_left) {
        const auto locale = env_utf8("YAT_LOCALE");
        direction = locale && is_rtl_language(*locale) ? right_to_left : left_to_right;
    }
    return direction == right_to_left;
}

}  // namespace yat::core
