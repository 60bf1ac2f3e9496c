/*
 * Chooses the text to put before and after a number to show it as a percentage. Arabic-Indic
 * digits in the rendered number decide first; otherwise the first two subtags of the locale tag
 * select the sign's side and spacing. A locale that matches no rule gets a plain trailing "%".
 */
#include "yat/localization/decimal.hpp"

namespace yat::localization {

namespace {

bool has_arabic_indic_digit(std::string_view text) {
    // U+0660..U+0669 are D9 A0..D9 A9 in UTF-8.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // Plain char may be signed; without the casts these bytes would compare as negative and
        // never match.
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (lead == 0xD9 && next >= 0xA0 && next <= 0xA9) return true;
    }
    return false;
}

}  // namespace

std::pair<std::string, std::string> percent_affixes(std::string_view locale, std::string_view digits) {
    if (has_arabic_indic_digit(digits)) return {"", "\u066A"};
    const std::size_t first_end = locale.find_first_of("-_");
    const std::string_view first = locale.substr(0, first_end);
    std::string_view second;
    if (first_end != std::string_view::npos) {
        const std::string_view rest = locale.substr(first_end + 1);
        second = rest.substr(0, rest.find_first_of("-_"));
    }
    if (first.size() != 2) return {"", "%"};
    // A script subtag is not a region: only a two-letter second subtag counts.
    const bool region_ch = second == "CH";
    const bool region_li = second == "LI";
    if (first == "fr") return {"", region_ch ? "%" : "\u202F%"};
    // "de-CH" and "de-LI" get a bare sign, "de-AT" a no-break space before it.
    if (first == "de") return {"", region_ch || region_li ? "%" : "\u00A0%"};
    for (const char* nbsp_language : {"es", "ca", "sv", "nb", "nn", "no", "da", "fi", "ru", "cs", "sk"})
        if (first == nbsp_language) return {"", "\u00A0%"};
    if (first == "tr") return {"%", ""};
    if (first == "eu") return {"%\u00A0", ""};
    return {"", "%"};
}

}  // namespace yat::localization
