/*
 * Builds an icon by trying three small builders in turn. A builder answers null when its text is
 * empty or yields nothing, which is what passes control on to the next.
 */
#include "icons/item_icon.hpp"

#include <cstdlib>
#include <string>

#include "host/handles.hpp"
#include "host/text.hpp"
#include "system/system_queries.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

bool empty_text(const char* text) { return text == nullptr || *text == 0; }

muxc::IconElement glyph_icon(const char* glyph) {
    if (empty_text(glyph)) return nullptr;
    // Text without a leading hexadecimal number parses as 0 and counts as no glyph. The mask keeps
    // one UTF-16 unit: "1E74D" becomes 0xE74D.
    auto code = static_cast<char16_t>(std::strtoul(glyph, nullptr, 16) & 0xFFFF);
    if (code == 0) return nullptr;
    muxc::FontIcon icon;
    icon.FontFamily(::xaml::Microsoft::UI::Xaml::Media::FontFamily(hstring_from_utf8(icon_font_face())));
    icon.Glyph(::xaml::hstring(std::u16string(1, code)));
    return icon;
}

// The vector builder answers a handle of its own; the element is kept, the
// handle released. Anything that is no icon element falls through.
muxc::IconElement vector_icon(const char* markup) {
    if (empty_text(markup)) return nullptr;
    std::string text = markup;
    for (char& c : text) {
        // Undoes the escaping, since the builder expects real line feeds and tabs.
        if (c == '\x1F') c = '\n';
        else if (c == '\x1E') c = '\t';
    }
    void* handle = ::yat_xaml_vector_icon(text.c_str(), 0, 0, 16);
    if (handle == nullptr) return nullptr;
    // The icon takes its own reference before the handle is destroyed, so this order must stay.
    muxc::IconElement icon = element_of(handle).try_as<muxc::IconElement>();
    ::yat_xaml_destroy(handle);
    return icon;
}

muxc::IconElement image_icon(const char* image) {
    if (empty_text(image)) return nullptr;
    muxc::BitmapIcon icon;
    icon.UriSource(::xaml::Windows::Foundation::Uri(hstring_from_utf8((std::string("ms-appx:///images/") + image).c_str())));
    // Monochrome draws the image's shape in the icon's foreground colour.
    icon.ShowAsMonochrome(true);
    return icon;
}

}  // namespace

muxc::IconElement make_item_icon(const char* glyph, const char* image, const char* vector) {
    if (auto icon = glyph_icon(glyph)) return icon;
    if (auto icon = vector_icon(vector)) return icon;
    return image_icon(image);
}

}  // namespace yat::xaml
