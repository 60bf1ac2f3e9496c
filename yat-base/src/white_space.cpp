#include "yat/base/white_space.hpp"

#include <cstdint>

#include "yat/base/utf8.hpp"

namespace yat {

namespace {

// Length of the White_Space character that starts at `i`, or 0.
std::size_t space_at(std::string_view s, std::size_t i) noexcept {
    const DecodedScalar decoded = decode_utf8_scalar(s, i);
    return decoded.length != 0 && is_white_space(decoded.scalar) ? decoded.length : 0;
}

// Start of the character that ends just before `end` (a continuation run walked back).
std::size_t char_start_before(std::string_view s, std::size_t end) noexcept {
    std::size_t i = end - 1;
    while (i > 0 && end - i < 4 && (static_cast<std::uint8_t>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) noexcept {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t n = space_at(text, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = char_start_before(text, end);
        if (start < begin || space_at(text, start) != end - start) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool has_non_white_space(std::string_view text) noexcept { return !trim_white_space(text).empty(); }

}  // namespace yat
