/*
 * Converts UTF-16 text to Latin-1 bytes and back, one unit per byte except that a surrogate pair
 * becomes a single '?'.
 */
#include "x11/latin1.hpp"

#include <algorithm>

namespace yat::platform::win32::x11 {

std::string latin1_of(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        // Skips the low half, so a pair yields one '?', not two.
        if (pair) ++i;
        out.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
    }
    return out;
}

std::u16string from_latin1(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    // Without the unsigned step a negative char such as 0xE9 would widen to 0xFFE9.
    std::ranges::transform(bytes, out.begin(), [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    return out;
}

}  // namespace yat::platform::win32::x11
