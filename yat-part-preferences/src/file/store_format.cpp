/*
 * Turns entries into key=value lines and back. Formatting escapes backslash, '=', newline and
 * carriage return, so parsing can cut the text at raw newlines and each line at its first '='
 * before unescaping. Lines that yield no entry are skipped silently, so a rewrite from the parsed
 * map drops them.
 */
#include "file/store_format.hpp"

#include "yat/base/utf8.hpp"

namespace yat::preferences {

namespace {

// An unknown escape gives its character alone; a backslash ending the text is
// dropped.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) break;
        switch (text[i]) {
            case 'e': out.push_back('='); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            default: out.push_back(text[i]); break;  // "\\" included
        }
    }
    return out;
}

// Without the backslash case, a value holding a backslash followed by 'n' would read back as a
// newline.
void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '=': out += "\\e"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out.push_back(c); break;
        }
    }
}

}  // namespace

PreferenceMap parse_store_text(std::string_view text) {
    PreferenceMap entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            text.remove_prefix(end + 1);
            // Formatting escapes carriage returns, so a raw one here belongs to a CRLF ending.
            if (line.ends_with('\r')) line.remove_suffix(1);
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // Split first, unescape after: a\eb=c gives key "a=b" and value "c"; the other order would
        // cut inside the key.
        std::string key = unescape(line.substr(0, equals));
        std::string value = unescape(line.substr(equals + 1));
        if (!is_valid_utf8(key) || !is_valid_utf8(value)) continue;
        // For a repeated key the last valid line wins.
        entries.insert_or_assign(std::move(key), std::move(value));
    }
    return entries;
}

std::string format_store_text(const PreferenceMap& entries) {
    std::string out;
    for (const auto& [key, value] : entries) {
        append_escaped(out, key);
        out.push_back('=');
        append_escaped(out, value);
        out.push_back('\n');
    }
    return out;
}

}  // namespace yat::preferences
