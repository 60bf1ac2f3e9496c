#include "yaml_text.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "yat/base/float_text.hpp"
#include "yat/base/utf8.hpp"

namespace yat::script_protocol {

namespace {

enum class TextStyle : std::uint8_t { Plain, SingleQuoted, Literal, DoubleQuoted };

std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool decimal_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Words a core-schema or YAML 1.1 reader gives another type, in any letter case,
// and anything that may read as a number: quoting more than needed costs nothing.
bool reads_as_other_type(std::string_view text) {
    static constexpr std::array<std::string_view, 14> words = {
        "null", "~", "true", "false", "y", "n", "yes", "no", "on", "off", ".inf", ".nan", "+.inf", "-.inf"};
    const std::string lower = lower_ascii(text);
    if (std::find(words.begin(), words.end(), lower) != words.end()) return true;
    if (decimal_digit(text[0])) return true;
    if ((text[0] == '+' || text[0] == '-' || text[0] == '.') && text.size() > 1 &&
        (decimal_digit(text[1]) || text[1] == '.'))
        return true;
    return false;
}

bool starts_with_indicator(char c) noexcept {
    return std::string_view("-?:,[]{}#&*!|>'\"%@`").find(c) != std::string_view::npos;
}

// Characters YAML lets a document hold as they are, apart from the line breaks;
// NEL, the line and paragraph separators and the byte order mark are escaped
// too, as older readers take the first three for line breaks.
bool printable(char32_t c) noexcept {
    if (c == U'\t') return true;
    if (c < 0x20 || c == 0x7F) return false;
    if (c >= 0x80 && c <= 0xA0) return c == 0xA0;
    if (c == 0x2028 || c == 0x2029 || c == 0xFEFF) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF;
}

TextStyle text_style(std::string_view text, bool key) {
    bool line_feed = false;
    bool unprintable = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = decode_utf8_scalar(text, i);
        if (decoded.length == 0) {
            unprintable = true;
            break;
        }
        if (decoded.scalar == U'\n')
            line_feed = true;
        else if (!printable(decoded.scalar))
            unprintable = true;
        i += decoded.length;
    }
    // An implicit key stands on one line.
    if (unprintable || (line_feed && key)) return TextStyle::DoubleQuoted;
    if (line_feed) return TextStyle::Literal;
    if (text.empty() || text.front() == ' ' || text.back() == ' ' || text.back() == ':' ||
        starts_with_indicator(text.front()) || reads_as_other_type(text) ||
        text.find(": ") != std::string_view::npos || text.find(" #") != std::string_view::npos ||
        text.find('\t') != std::string_view::npos)
        return TextStyle::SingleQuoted;
    return TextStyle::Plain;
}

void append_single_quoted(std::string& out, std::string_view text) {
    out += '\'';
    for (const char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
}

void append_double_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        auto decoded = decode_utf8_scalar(text, i);
        if (decoded.length == 0) decoded = DecodedScalar{U'\uFFFD', 1};
        const char32_t c = decoded.scalar;
        char buffer[12];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x100 && !printable(c)) {
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
            out += buffer;
        } else if (!printable(c)) {
            std::snprintf(buffer, sizeof buffer, c <= 0xFFFF ? "\\u%04X" : "\\U%08X", static_cast<unsigned>(c));
            out += buffer;
        } else {
            append_utf8(out, c);
        }
        i += decoded.length;
    }
    out += '"';
}

// A literal block: the header on the key's line, the text's lines at `indent`.
void append_literal(std::string& out, std::string_view text, std::size_t indent) {
    out += '|';
    // The reader takes the indentation from the first line that is not empty,
    // so a text starting with a blank, a tab or a line feed states it (a tab where
    // the reader still looks for indentation is an error to it).
    if (text.front() == ' ' || text.front() == '\t' || text.front() == '\n') out += '2';
    const bool all_line_feeds = text.find_first_not_of('\n') == std::string_view::npos;
    if (text.back() != '\n')
        out += '-';
    else if (all_line_feeds || text.ends_with("\n\n"))
        out += '+';
    std::string_view rest = text;
    if (rest.back() == '\n') rest.remove_suffix(1);  // the last line's own break
    while (true) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        out += '\n';
        if (!line.empty()) {
            out.append(indent, ' ');
            out += line;
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

void append_text(std::string& out, std::string_view text, std::size_t indent, bool key) {
    switch (text_style(text, key)) {
        case TextStyle::Plain: out += text; break;
        case TextStyle::SingleQuoted: append_single_quoted(out, text); break;
        case TextStyle::DoubleQuoted: append_double_quoted(out, text); break;
        case TextStyle::Literal: append_literal(out, text, indent); break;
    }
}

bool is_block(const json::Value& value) {
    if (const auto* array = std::get_if<json::Array>(&value.data)) return !array->empty();
    if (const auto* object = std::get_if<json::Object>(&value.data)) return !object->empty();
    return false;
}

// A scalar or an empty collection, on the line it follows; `indent` is where a
// literal block's lines go.
void append_inline(std::string& out, const json::Value& value, std::size_t indent) {
    struct Visit {
        std::string& out;
        std::size_t indent;
        void operator()(std::nullptr_t) { out += "null"; }
        void operator()(bool b) { out += b ? "true" : "false"; }
        void operator()(std::uint64_t n) { out += std::to_string(n); }
        void operator()(std::int64_t n) { out += std::to_string(n); }
        void operator()(double n) { out += float_text(n); }
        void operator()(const std::string& s) { append_text(out, s, indent, false); }
        void operator()(const json::Array&) { out += "[]"; }
        void operator()(const json::Object&) { out += "{}"; }
    };
    std::visit(Visit{out, indent}, value.data);
}

void append_mapping(std::string& out, const json::Object& object, std::size_t indent, bool first_line_started,
                    bool top_level);
void append_sequence(std::string& out, const json::Array& array, std::size_t indent);

// What follows "key:" or "-": a blank and an inline value, or a deeper block.
void append_member_value(std::string& out, const json::Value& value, std::size_t child_indent,
                         std::size_t sequence_indent) {
    if (!is_block(value)) {
        out += ' ';
        append_inline(out, value, child_indent);
        out += '\n';
        return;
    }
    if (const auto* array = std::get_if<json::Array>(&value.data)) {
        out += '\n';
        append_sequence(out, *array, sequence_indent);
    } else {
        out += '\n';
        append_mapping(out, std::get<json::Object>(value.data), child_indent, false, false);
    }
}

// An implicit key ("key:") may be this many characters long as written; a longer
// one is written as an explicit key ("? key" with ": value" on the next line).
constexpr std::size_t max_implicit_key = 1024;

void append_mapping(std::string& out, const json::Object& object, std::size_t indent, bool first_line_started,
                    bool top_level) {
    bool first = true;
    for (const auto& [key, value] : object) {
        if (!(first && first_line_started)) out.append(indent, ' ');
        first = false;
        std::string written;
        append_text(written, key, indent, true);
        if (utf8_char_count(written) > max_implicit_key) {
            out += "? ";
            out += written;
            out += '\n';
            out.append(indent, ' ');
        } else {
            out += written;
        }
        out += ':';
        // The top level's sequences stand at column 0, so that only flow entries
        // begin a line with "- ".
        append_member_value(out, value, indent + 2, top_level ? indent : indent + 2);
    }
}

void append_sequence(std::string& out, const json::Array& array, std::size_t indent) {
    for (const auto& element : array) {
        out.append(indent, ' ');
        out += '-';
        if (const auto* object = std::get_if<json::Object>(&element.data); object && !object->empty()) {
            out += ' ';
            append_mapping(out, *object, indent + 2, true, false);
        } else {
            append_member_value(out, element, indent + 2, indent + 2);
        }
    }
}

}  // namespace

std::string yaml_text(const json::Object& document) {
    std::string out;
    append_mapping(out, document, 0, false, true);
    if (document.empty()) out = "{}\n";
    return out;
}

}  // namespace yat::script_protocol
