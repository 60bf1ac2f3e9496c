#include "yat/platform/wide_text.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "yat/base/utf8.hpp"

namespace yat::platform {

std::u16string to_wide(std::string_view utf8) {
    // Valid text is read where it is, so a header holding a credential leaves no
    // copy behind here; the result is sized once for the same reason.
    std::string repaired;
    if (!is_valid_utf8(utf8)) repaired = decode_utf8_lossy(utf8);
    const std::string_view valid = repaired.empty() ? utf8 : std::string_view(repaired);
    std::u16string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        const auto b = static_cast<unsigned char>(valid[i]);
        char32_t cp = 0;
        std::size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b < 0xE0) {
            cp = b & 0x1F;
            len = 2;
        } else if (b < 0xF0) {
            cp = b & 0x0F;
            len = 3;
        } else {
            cp = b & 0x07;
            len = 4;
        }
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string from_wide(std::u16string_view utf16) {
    // Sized once (a unit gives at most three bytes, a pair four): a text that
    // grew would leave copies of a header's credential behind. Written through a
    // pointer, not a byte at a time: a long note is converted at every key.
    std::string out;
    out.resize_and_overwrite(utf16.size() * 3, [utf16](char* begin, std::size_t) {
        char* o = begin;
        const std::size_t n = utf16.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Runs of ASCII units packed many at a time, the common case of a long text.
#if defined(__SSE2__)
            while (n - i >= 16) {
                const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf16.data() + i));
                const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf16.data() + i + 8));
                const __m128i beyond = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(static_cast<short>(0xFF80)));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF) break;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(low, high));
                o += 16;
                i += 16;
            }
#else
            std::uint64_t units[2];
            while (n - i >= 8) {
                std::memcpy(units, utf16.data() + i, sizeof units);
                if (((units[0] | units[1]) & 0xFF80FF80FF80FF80u) != 0) break;
                for (std::size_t k = 0; k < 8; ++k) o[k] = static_cast<char>(utf16[i + k]);
                o += 8;
                i += 8;
            }
#endif
            if (i == n) break;
            char32_t cp = utf16[i];
            if (cp < 0x80) {
                *o++ = static_cast<char>(cp);
                continue;
            }
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
                ++i;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp = 0xFFFD;
            }
            if (cp < 0x800) {
                *o++ = static_cast<char>(0xC0 | (cp >> 6));
                *o++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                *o++ = static_cast<char>(0xE0 | (cp >> 12));
                *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                *o++ = static_cast<char>(0xF0 | (cp >> 18));
                *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        return static_cast<std::size_t>(o - begin);
    });
    return out;
}

bool same_name(std::u16string_view a, std::u16string_view b) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace yat::platform
