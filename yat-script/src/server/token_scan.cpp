/*
 * Follows a growing request line one byte at a time through a state machine, so a line may be cut
 * anywhere, even inside an escape or a multi-byte character. Each byte goes to the handler of the
 * current phase: white space before the request, keys and the token compared as they decode, other
 * values skipped by shape alone. The phase and its counters carry all that is remembered between
 * calls. Two phases are final, one for a match and one for a line that can no longer match.
 */
#include "server/token_scan.hpp"

#include <string>

#include "yat/base/utf8.hpp"
#include "yat/base/white_space.hpp"

namespace yat::script {

namespace {

constexpr std::string_view token_key = "token";

// The four blanks JSON allows between its parts; the wider White_Space set counts only before the
// request.
bool is_json_blank(unsigned char byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

int hex_value(unsigned char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

// The bytes of a UTF-8 sequence its first byte announces; 0 for a byte that
// cannot begin one.
std::uint8_t sequence_length(unsigned char first) {
    // 0xC0 and 0xC1 could begin only overlong forms, and bytes above 0xF4 only values past
    // U+10FFFF, so both get 0.
    if (first >= 0xC2 && first <= 0xDF) return 2;
    if (first >= 0xE0 && first <= 0xEF) return 3;
    if (first >= 0xF0 && first <= 0xF4) return 4;
    return 0;
}

}  // namespace

void TokenScan::follow(std::string_view line, std::string_view token) {
    for (; followed_ < line.size(); ++followed_) {
        if (phase_ == Phase::found || phase_ == Phase::hopeless) {
            // The outcome is settled: the rest is marked as read without being looked at.
            followed_ = line.size();
            return;
        }
        read(static_cast<unsigned char>(line[followed_]), token);
    }
}

// For {"id":7,"token":"ab"} the phases run member, key, colon, value, skipped_word, then member
// again at the comma, and on through key, colon and value to token. The first switch drops blanks
// only between parts; inside a text they are content and must reach the comparison.
void TokenScan::read(unsigned char byte, std::string_view token) {
    switch (phase_) {
    case Phase::leading: read_leading(byte); return;
    case Phase::member:
    case Phase::colon:
    case Phase::value:
    case Phase::after_value:
    case Phase::first_element:
        if (is_json_blank(byte)) return;
        break;
    default: break;
    }
    switch (phase_) {
    case Phase::member: expect_text(byte, Phase::key); return;  // a '}' ends the object without the token
    case Phase::key: {
        const TextEnd end = read_text(byte, token_key);
        if (end == TextEnd::fault) phase_ = Phase::hopeless;
        if (end == TextEnd::equal || end == TextEnd::differs) {
            key_is_token_ = end == TextEnd::equal;
            phase_ = Phase::colon;
        }
        return;
    }
    case Phase::colon: phase_ = byte == ':' ? Phase::value : Phase::hopeless; return;
    case Phase::value:
        if (key_is_token_) {
            expect_text(byte, Phase::token);  // anything but a text is refused as the token
            return;
        }
        if (byte == '"') {
            phase_ = Phase::skipped_text;
            skipped_escape_ = false;
        } else if (byte == '{' || byte == '[') {
            phase_ = Phase::skipped_group;
            // The opening bracket is already counted: [{"a":"]"}] goes 1, 2, 1, 0, and the bracket
            // inside the text is passed over.
            depth_ = 1;
            in_skipped_text_ = false;
        } else if (byte == '-' || (byte >= '0' && byte <= '9') || byte == 't' || byte == 'f' || byte == 'n') {
            phase_ = Phase::skipped_word;
        } else {
            phase_ = Phase::hopeless;
        }
        return;
    case Phase::first_element: expect_text(byte, Phase::token); return;
    case Phase::token:
        switch (read_text(byte, token)) {
        case TextEnd::open: return;
        case TextEnd::equal: phase_ = Phase::found; return;
        case TextEnd::differs:
        case TextEnd::fault: phase_ = Phase::hopeless; return;
        }
        return;
    case Phase::skipped_text:
        if (skip_text(byte)) phase_ = Phase::after_value;
        return;
    case Phase::skipped_group:
        if (in_skipped_text_) {
            if (skip_text(byte)) in_skipped_text_ = false;
        } else if (byte == '"') {
            // The escape flag needs no reset: a skipped text ends at an unescaped quote, which
            // leaves it false.
            in_skipped_text_ = true;
        } else if (byte == '{' || byte == '[') {
            ++depth_;
        } else if ((byte == '}' || byte == ']') && --depth_ == 0) {
            phase_ = Phase::after_value;
        }
        return;
    case Phase::skipped_word:
        if (is_json_blank(byte) || byte == ',' || byte == '}') {
            phase_ = Phase::after_value;
            // In {"id":7,"token":... the comma both ends the 7 and separates the members. Reading
            // it again in the new phase goes one level deep at most, as that phase never reads a
            // byte again.
            read(byte, token);  // the byte that ended the word is the object's
        }
        return;
    case Phase::after_value: phase_ = byte == ',' ? Phase::member : Phase::hopeless; return;
    case Phase::leading:
    case Phase::found:
    case Phase::hopeless: return;
    }
}

// The server trims White_Space before it reads the request: a character of it,
// of one byte or several, may come before.
void TokenScan::read_leading(unsigned char byte) {
    if (pending_size_ == 0) {
        if (byte == '{') {
            phase_ = Phase::member;
        } else if (byte == '[') {
            phase_ = Phase::first_element;
        } else if (byte < 0x80) {
            if (!is_white_space(byte)) phase_ = Phase::hopeless;
        } else if (sequence_length(byte) == 0) {
            phase_ = Phase::hopeless;
        } else {
            // At most four bytes gather here, the longest length a first byte can announce, so the
            // array cannot overflow.
            pending_[pending_size_++] = byte;
        }
        return;
    }
    pending_[pending_size_++] = byte;
    if (pending_size_ < sequence_length(pending_[0])) return;
    const std::string_view sequence(reinterpret_cast<const char*>(pending_), pending_size_);
    const DecodedScalar decoded = decode_utf8_scalar(sequence, 0);
    pending_size_ = 0;
    // The decoder must have used the whole sequence. U+00A0 arrives as C2 A0: the first byte
    // waits, the second completes it, and the phase stays leading for the next character.
    if (decoded.length != sequence.size() || !is_white_space(decoded.scalar)) phase_ = Phase::hopeless;
}

void TokenScan::expect_text(unsigned char byte, Phase text) {
    if (byte != '"') {
        phase_ = Phase::hopeless;
        return;
    }
    phase_ = text;
    // The key and the token share these fields, so what the key's comparison left must be cleared
    // before the token's begins.
    compared_ = 0;
    difference_ = 0;
    escape_ = Escape::none;
}

bool TokenScan::skip_text(unsigned char byte) {
    // The byte after a backslash is passed over whatever it is: an escaped quote does not end the
    // text, while a quote after two backslashes does.
    if (skipped_escape_) {
        skipped_escape_ = false;
        return false;
    }
    if (byte == '\\') skipped_escape_ = true;
    return byte == '"';
}

// Every byte is compared whatever came before, so how long the comparison takes
// tells nothing of where a wrong token first differs.
void TokenScan::compare(unsigned char byte, std::string_view expected) {
    // Differences gather by OR and are never cleared within a text. Bytes past the expected end
    // are just counted: "abc" against "ab" leaves no difference but a count of 3, so the length
    // check at the closing quote refuses it.
    if (compared_ < expected.size()) difference_ |= byte ^ static_cast<unsigned char>(expected[compared_]);
    ++compared_;
}

void TokenScan::compare_scalar(char32_t scalar, std::string_view expected) {
    std::string bytes;  // four at most: no allocation
    append_utf8(bytes, scalar);
    for (const char byte : bytes) compare(static_cast<unsigned char>(byte), expected);
}

TokenScan::TextEnd TokenScan::read_text(unsigned char byte, std::string_view expected) {
    switch (escape_) {
    case Escape::none:
        if (byte == '"')
            return compared_ == expected.size() && difference_ == 0 ? TextEnd::equal : TextEnd::differs;
        if (byte == '\\') {
            escape_ = Escape::started;
        } else if (byte < 0x20) {
            // JSON forbids raw control characters inside a text; they must come escaped.
            return TextEnd::fault;
        } else {
            compare(byte, expected);
        }
        return TextEnd::open;
    case Escape::started: {
        escape_ = Escape::none;
        switch (byte) {
        case '"':
        case '\\':
        case '/': compare(byte, expected); return TextEnd::open;
        case 'b': compare('\b', expected); return TextEnd::open;
        case 'f': compare('\f', expected); return TextEnd::open;
        case 'n': compare('\n', expected); return TextEnd::open;
        case 'r': compare('\r', expected); return TextEnd::open;
        case 't': compare('\t', expected); return TextEnd::open;
        case 'u':
            escape_ = Escape::hex;
            hex_digits_ = 0;
            unit_ = 0;
            // Cleared for a fresh escape only. The second half of a pair comes through low_u,
            // which keeps the high surrogate it has to be joined with.
            high_surrogate_ = 0;
            return TextEnd::open;
        default: return TextEnd::fault;
        }
    }
    case Escape::low_backslash:
        if (byte != '\\') return TextEnd::fault;
        escape_ = Escape::low_u;
        return TextEnd::open;
    case Escape::low_u:
        if (byte != 'u') return TextEnd::fault;
        escape_ = Escape::hex;
        hex_digits_ = 0;
        unit_ = 0;
        return TextEnd::open;
    case Escape::hex: {
        const int digit = hex_value(byte);
        if (digit < 0) return TextEnd::fault;
        // Digits shift in from the left: 0041 gives 0, 0, 4, then 65, the letter A.
        unit_ = unit_ * 16 + static_cast<char32_t>(digit);
        if (++hex_digits_ < 4) return TextEnd::open;
        const bool low = unit_ >= 0xDC00 && unit_ <= 0xDFFF;
        if (high_surrogate_ != 0) {
            if (!low) return TextEnd::fault;
            // A pair joins ten bits from each half: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            compare_scalar(0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit_ - 0xDC00), expected);
            escape_ = Escape::none;
            return TextEnd::open;
        }
        // A low surrogate with no high one before it stands for no character.
        if (low) return TextEnd::fault;
        if (unit_ >= 0xD800 && unit_ <= 0xDBFF) {
            high_surrogate_ = unit_;
            // A high surrogate is not compared yet: a backslash, a u and four more digits must
            // follow directly.
            escape_ = Escape::low_backslash;
            return TextEnd::open;
        }
        compare_scalar(unit_, expected);
        escape_ = Escape::none;
        return TextEnd::open;
    }
    }
    return TextEnd::fault;
}

}  // namespace yat::script
