/*
 * Converts text between the C side's UTF-8 and the toolkit's UTF-16 strings through the platform
 * converters, and makes the malloc'd copies handed to C.
 */
#include "host/text.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

#include "yat/platform/wide_text.hpp"

namespace yat::xaml {

::xaml::hstring hstring_from_utf8(const char* text) {
    if (text == nullptr || *text == 0) return {};
    return ::xaml::hstring(platform::to_wide(text));
}

std::string hstring_to_utf8(const ::xaml::hstring& text) { return platform::from_wide(text.str()); }

std::string wide_view_to_utf8(const char16_t* text, std::size_t length) {
    if (text == nullptr || length == 0) return {};
    return platform::from_wide(std::u16string_view(text, length));
}

char* copy_text(std::string_view text) {
    // The extra byte holds the terminator, so empty text still gets a block of its own.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) throw std::bad_alloc();
    // A view need not end in a zero, so its length bounds the copy.
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    return copy;
}

}  // namespace yat::xaml
