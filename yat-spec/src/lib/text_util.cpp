/*
 * Trims Unicode white space from both ends of UTF-8 text and returns a view into the caller's
 * buffer, so that buffer must outlive the result. Both loops stop at a malformed sequence, which
 * therefore stays in the text.
 */
#include "text_util.hpp"

#include "utf8_codec.hpp"

namespace yat::spec::detail {
namespace {

// Unicode White_Space.
bool is_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::string_view trim(std::string_view text) noexcept {
    // Leading: walk forward scalar by scalar.
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Decoded d = decode_utf8(text, begin);
        if (d.length == 0 || !is_white_space(d.scalar)) break;
        begin += d.length;
    }
    // Trailing: step back to each scalar's start.
    std::size_t end = text.size();
    while (end > begin) {
        // Continuation bytes look like 10xxxxxx, so for a trailing E3 80 80 (U+3000) this moves
        // back to E3.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const Decoded d = decode_utf8(text, start);
        // The scalar must fill all bytes up to `end`; a space followed by a stray 80 does not and
        // ends the trim.
        if (d.length != end - start || !is_white_space(d.scalar)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace yat::spec::detail
