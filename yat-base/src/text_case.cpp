#include "yat/base/text_case.hpp"

#include <algorithm>
#include <new>
#include <vector>

#include <unicode/ustring.h>

#include "yat/base/panic.hpp"
#include "yat/base/utf8.hpp"

namespace yat {

namespace {

// Runs an ICU conversion that reports the size it needs: first into `out` as it
// is, then once more when the buffer was too small.
template <class Char, class Convert>
void convert_growing(std::vector<Char>& out, Convert&& convert) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = convert(out.data(), static_cast<int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(needed));
        status = U_ZERO_ERROR;
        needed = convert(out.data(), static_cast<int32_t>(out.size()), &status);
    }
    if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    if (U_FAILURE(status)) panic(std::string("lower-casing failed: ") + u_errorName(status));
    out.resize(static_cast<std::size_t>(needed));
}

}  // namespace

std::string lower_case(std::string_view bytes) {
    // ASCII is valid UTF-8 as it is: one copy, lowered in place, the common case
    // of every title an item list sorts by.
    if (std::ranges::all_of(bytes, [](unsigned char c) { return c < 0x80; })) {
        std::string out(bytes);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const std::string text = decode_utf8_lossy(bytes);
    std::vector<UChar> wide(text.size() + 1);
    convert_growing(wide, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        int32_t length = 0;
        u_strFromUTF8(dest, capacity, &length, text.data(), static_cast<int32_t>(text.size()), status);
        return length;
    });
    std::vector<UChar> lowered(wide.size() + 8);
    // "" is the root locale: no Turkish dotless i, whatever the process locale.
    convert_growing(lowered, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strToLower(dest, capacity, wide.data(), static_cast<int32_t>(wide.size()), "", status);
    });
    std::vector<char> narrow(lowered.size() * 3 + 1);
    convert_growing(narrow, [&](char* dest, int32_t capacity, UErrorCode* status) {
        int32_t length = 0;
        u_strToUTF8(dest, capacity, &length, lowered.data(), static_cast<int32_t>(lowered.size()), status);
        return length;
    });
    return std::string(narrow.begin(), narrow.end());
}

}  // namespace yat
