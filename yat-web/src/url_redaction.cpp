// A URL's text with its user information hidden, for logs and messages.
#include <algorithm>
#include <optional>

#include "url_parser.hpp"
#include "yat/web/url.hpp"

namespace yat::web {
namespace {

bool is_scheme_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_scheme_char(char c) {
    return is_scheme_start(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The length of the scheme `text` starts with, without its colon; 0 when none.
std::size_t scheme_length(std::string_view text) {
    if (text.empty() || !is_scheme_start(text[0])) return 0;
    std::size_t end = 1;
    while (end < text.size() && is_scheme_char(text[end])) ++end;
    return end < text.size() && text[end] == ':' ? end : 0;
}

// A scheme that surely is one: "user:password@host" also starts like a scheme
// "user", so without slashes after it only a special scheme counts.
bool is_certain_scheme(std::string_view cleaned, std::size_t length) {
    const bool slash = length + 1 < cleaned.size() && (cleaned[length + 1] == '/' || cleaned[length + 1] == '\\');
    std::string scheme(cleaned.substr(0, length));
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return slash || default_port(scheme) || scheme == "file";
}

}  // namespace

std::string without_userinfo(std::string_view text) {
    // Without an "@" there is no user information to hide, and the text (an error
    // code, a URL with a bad port) is worth seeing as it is.
    if (text.find('@') == std::string_view::npos) return std::string(text);
    // Read as the parser reads: the controls and spaces around the text and every
    // tab and line break inside it are dropped first, so no spelling hides the
    // authority from the search below.
    const std::string cleaned = detail::clean_input(text);
    const std::size_t scheme = scheme_length(cleaned);
    const bool certain = scheme > 0 && is_certain_scheme(cleaned, scheme);
    const std::optional<Url> parsed = Url::parse(cleaned);
    if (!parsed) {
        // Where the parser gave up, nothing says where a password would be: only
        // the scheme is shown.
        if (cleaned.empty()) return {};
        return certain ? cleaned.substr(0, scheme + 1) + "***" : "***";
    }
    // The authority is cut where the parser cuts it: a backslash is a slash only in
    // a special scheme's URL, and elsewhere it may stand inside the user name, with
    // the password after it.
    const bool special = parsed->is_special();
    std::size_t start = certain ? scheme + 1 : 0;
    const auto slash = [&](std::size_t i) {
        return i < cleaned.size() && (cleaned[i] == '/' || (special && cleaned[i] == '\\'));
    };
    while (slash(start)) ++start;
    const std::size_t end = std::min(cleaned.find_first_of(special ? "/?#\\" : "/?#", start), cleaned.size());
    const std::size_t at = std::string_view(cleaned).substr(start, end - start).rfind('@');
    if (at != std::string_view::npos) return cleaned.substr(0, start) + "***" + cleaned.substr(start + at);
    // An "@" before the query outside what reads as the authority (a space or a
    // backslash among the slashes turns the rest into a path) may still follow the
    // user information a person meant: only the scheme is shown, as for a text
    // that does not parse. One in the query or the fragment is data.
    if (cleaned.find('@') < cleaned.find_first_of("?#")) return certain ? cleaned.substr(0, scheme + 1) + "***" : "***";
    return cleaned;
}

}  // namespace yat::web
