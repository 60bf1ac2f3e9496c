// A language identifier: language, optional script and region, variants.
//
// Read from a tag such as "zh-Hant-TW" or "pt_BR" ('-' or '_' between subtags) and
// written back in canonical case ("zh-Hant-TW", "pt-BR"). Extensions ("-u-...") and
// private use are not part of an identifier: a tag that has them does not parse.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yat::localization::fluent {

struct LanguageIdentifier {
    std::string language;  // lower case, 2-3 or 5-8 letters
    std::string script;    // title case, 4 letters; empty: none
    std::string region;    // upper case, 2 letters or 3 digits; empty: none
    std::vector<std::string> variants;  // lower case

    static std::optional<LanguageIdentifier> parse(std::string_view tag);
    std::string to_string() const;

    bool operator==(const LanguageIdentifier&) const = default;
};

}  // namespace yat::localization::fluent
