// The installed font families with their faces, as one text.
#include <string>

#include "host/guard.hpp"
#include "system/system_queries.hpp"
#include "yat/platform/win32/fonts.hpp"
#include "yat/platform/win32/system_folders.hpp"

namespace yat::xaml {

namespace {

// Holds one COM reference and releases it at the end of the scope, so the early returns and
// continues below need no cleanup. Calls fill it through the address of object; fill each instance
// once, as a second write would lose the first reference.
template <class T>
struct Released {
    T* object = nullptr;
    ~Released() {
        if (object != nullptr) object->Release();
    }
};

// The "en-us" name when there is one, else the first; 0x1E and 0x1F become blanks.
std::string pick_name(IDWriteLocalizedStrings* names) {
    if (names == nullptr || names->GetCount() == 0) return {};
    UINT index = 0;
    BOOL exists = FALSE;
    if (names->FindLocaleName(u"en-us", &index, &exists) < 0 || !exists) index = 0;
    UINT length = 0;
    if (names->GetStringLength(index, &length) < 0) return {};
    // GetStringLength leaves out the terminator but GetString needs room for it, hence one more
    // character that the resize then drops.
    std::u16string text(length + 1, u'\0');
    if (names->GetString(index, text.data(), length + 1) < 0) return {};
    text.resize(length);
    std::string utf8 = wide_view_to_utf8(text.data(), text.size());
    for (char& c : utf8)
        if (c == '\x1E' || c == '\x1F') c = ' ';
    return utf8;
}

}  // namespace

// Rounds to the nearest hundred within 100 to 900: 349 gives 300, 350 gives 400, 40 gives 100 and
// 950 gives 900.
int weight_class(int weight) {
    int w = (weight + 50) / 100;
    if (w <= 0) return 100;
    return w <= 9 ? w * 100 : 900;
}

// The font file is looked for once, on the first call, and the answer holds for the life of the
// process.
const char* icon_font_face() {
    static const char* const face = [] {
        char16_t folder[260];
        UINT length = GetWindowsDirectoryW(folder, 260);
        // A length of 0 means failure and one of 260 or more a buffer too small; both fall back to
        // the usual folder.
        std::u16string path = length > 0 && length < 260 ? std::u16string(folder, length) : u"C:\\Windows";
        path += u"\\Fonts\\SegoeIcons.ttf";
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ? "Segoe Fluent Icons" : "Segoe MDL2 Assets";
    }();
    return face;
}

namespace body {

// Families are separated by 0x1E. Within one, 0x1F precedes each field: after the family's name
// come three per face, namely face name, weight and slant, such as Bold, 700, 0. pick_name blanks
// both characters in names, so splitting on them is unambiguous.
char* yat_xaml_font_families() {
    std::string out;
    Released<IUnknown> unknown;
    if (DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, IID_IDWriteFactory, &unknown.object) < 0 || !unknown.object)
        return copy_text("");
    // Borrows the reference that unknown holds, so it must not be released on its own.
    auto* factory = static_cast<IDWriteFactory*>(unknown.object);
    Released<IDWriteFontCollection> collection;
    if (factory->GetSystemFontCollection(&collection.object, FALSE) < 0 || !collection.object) return copy_text("");
    for (UINT f = 0, families = collection.object->GetFontFamilyCount(); f < families; ++f) {
        Released<IDWriteFontFamily> family;
        if (collection.object->GetFontFamily(f, &family.object) < 0 || !family.object) continue;
        Released<IDWriteLocalizedStrings> family_names;
        family.object->GetFamilyNames(&family_names.object);
        std::string name = pick_name(family_names.object);
        if (name.empty()) continue;
        if (!out.empty()) out += '\x1E';
        out += name;
        for (UINT i = 0, fonts = family.object->GetFontCount(); i < fonts; ++i) {
            Released<IDWriteFont> font;
            if (family.object->GetFont(i, &font.object) < 0 || !font.object) continue;
            // Faces that DirectWrite only simulates, such as an emboldened regular, are left out.
            if (font.object->GetSimulations() != DWRITE_FONT_SIMULATIONS_NONE) continue;
            Released<IDWriteLocalizedStrings> face_names;
            font.object->GetFaceNames(&face_names.object);
            out += '\x1F';
            out += pick_name(face_names.object);
            out += '\x1F';
            out += std::to_string(weight_class(font.object->GetWeight()));
            out += '\x1F';
            // Oblique and italic both count as 1.
            out += font.object->GetStyle() != DWRITE_FONT_STYLE_NORMAL ? '1' : '0';
        }
    }
    return copy_text(out);
}

}  // namespace body

}  // namespace yat::xaml
