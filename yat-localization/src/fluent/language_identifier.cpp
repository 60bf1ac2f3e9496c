/*
 * Parses language tags such as "EN_latn_us" into normalized subtags and writes them back, here as
 * "en-Latn-US". Parsing takes subtags strictly in the order language, script, region, variants,
 * and an optional script or region is consumed only if its length and characters fit. Whatever is
 * left must be a variant, or the whole tag is refused.
 */
#include "yat/localization/fluent/language_identifier.hpp"

#include <algorithm>

namespace yat::localization::fluent {

namespace {

bool all_of(std::string_view s, bool (*pred)(char)) { return std::all_of(s.begin(), s.end(), pred); }
bool alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool alnum(char c) { return alpha(c) || digit(c); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

}  // namespace

std::optional<LanguageIdentifier> LanguageIdentifier::parse(std::string_view tag) {
    std::vector<std::string_view> subtags;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= tag.size(); ++i) {
        // The end counts as a separator, so an empty tag still gives one empty subtag and reading
        // the first one below stays in range; the length check then refuses it.
        if (i == tag.size() || tag[i] == '-' || tag[i] == '_') {
            subtags.push_back(tag.substr(start, i - start));
            start = i + 1;
        }
    }
    LanguageIdentifier id;
    std::size_t k = 0;
    const std::string_view language = subtags[k++];
    const std::size_t n = language.size();
    if (!((n >= 2 && n <= 3) || (n >= 5 && n <= 8)) || !all_of(language, alpha)) return std::nullopt;
    id.language = lowered(language);
    if (k < subtags.size() && subtags[k].size() == 4 && all_of(subtags[k], alpha)) {
        id.script = lowered(subtags[k++]);
        id.script[0] = upper(id.script[0]);
    }
    if (k < subtags.size() && ((subtags[k].size() == 2 && all_of(subtags[k], alpha)) ||
                               (subtags[k].size() == 3 && all_of(subtags[k], digit)))) {
        id.region = std::string(subtags[k++]);
        for (char& c : id.region) c = upper(c);
    }
    // "1996" in "de-1996" passes as a short form. The "u" in "en-u-nu-latn" fits neither form, so
    // that tag is refused.
    for (; k < subtags.size(); ++k) {
        const std::string_view v = subtags[k];
        const bool long_form = v.size() >= 5 && v.size() <= 8 && all_of(v, alnum);
        const bool short_form = v.size() == 4 && digit(v[0]) && all_of(v, alnum);
        if (!long_form && !short_form) return std::nullopt;
        id.variants.push_back(lowered(v));
    }
    return id;
}

std::string LanguageIdentifier::to_string() const {
    std::string out = language;
    for (const std::string* part : {&script, &region})
        if (!part->empty()) out += '-' + *part;
    for (const std::string& v : variants) out += '-' + v;
    return out;
}

}  // namespace yat::localization::fluent
