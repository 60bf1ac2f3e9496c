#include "yat/base/debug_text.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "yat/base/utf8.hpp"

namespace yat {

namespace {

// Characters a reader cannot see or tell apart: controls, format characters,
// surrogates, private use, unassigned code points, and every separator but the
// blank. A combining mark would join the quote or the character before it.
bool shown_escaped(char32_t cp) {
    // Asked apart from the switch: U+0301 is a nonspacing mark, which `default` below would let
    // through.
    if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_GRAPHEME_EXTEND)) return true;
    if (cp == U' ') return false;
    switch (u_charType(static_cast<UChar32>(cp))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return false;
    }
}

// `bytes` must be a checked sequence of two to four bytes; the last case reads four. C3 A9 gives 3
// << 6 | 0x29 = 0xE9.
char32_t decode_sequence(std::string_view bytes) noexcept {
    auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
    switch (bytes.size()) {
        case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        default: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

}  // namespace

std::string debug_quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // 0 stands for a continuation byte (0x80 to 0xBF). A byte such as 0xFF passes here as 4
        // and is turned down by the validity check.
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size() || (length > 1 && !is_valid_utf8(text.substr(i, length)))) {
            out += "\xEF\xBF\xBD";  // a broken byte is marked, not copied
            // One byte only, so what follows a broken lead is kept: E2 41 gives U+FFFD, then "A".
            ++i;
            continue;
        }
        const std::string_view sequence = text.substr(i, length);
        const char32_t cp = length == 1 ? byte : decode_sequence(sequence);
        i += length;
        switch (cp) {
            case U'"': out += "\\\""; continue;
            case U'\\': out += "\\\\"; continue;
            case U'\n': out += "\\n"; continue;
            case U'\r': out += "\\r"; continue;
            case U'\t': out += "\\t"; continue;
            case U'\0': out += "\\0"; continue;
            default: break;
        }
        if (shown_escaped(cp)) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
        else out += sequence;
    }
    out += '"';
    return out;
}

}  // namespace yat
