// DirectWrite's system font collection over fontconfig's list of fonts.
#include "yat/platform/win32/fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "yat/platform/win32/counted.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/faults.hpp"

namespace yat::platform::win32 {

namespace {

// `key` puts weight before style and style before name, and the sort and the duplicate removal in
// `read_families` both compare by it. It returns references into the face, so the tuple must not
// outlive the `Face` it came from.
struct Face {
    std::u16string name;
    DWRITE_FONT_WEIGHT weight = 400;
    DWRITE_FONT_STYLE style = DWRITE_FONT_STYLE_NORMAL;
    auto key() const { return std::tie(weight, style, name); }
};
struct Family {
    std::u16string name;
    std::vector<Face> faces;
};
using Families = std::vector<Family>;

// The English value of a fontconfig name (FC_FAMILY with FC_FAMILYLANG, FC_STYLE
// with FC_STYLELANG), else the first.
std::string english(FcPattern* font, const char* object, const char* languages) {
    // Name i and language i belong together, so both are read at the same index. The loop ends at
    // the first index without a name. A font with names but no "en" entry falls through to name 0,
    // and one with no name at all gives "".
    FcChar8* value = nullptr;
    FcChar8* language = nullptr;
    for (int i = 0; FcPatternGetString(font, object, i, &value) == FcResultMatch; ++i)
        if (FcPatternGetString(font, languages, i, &language) == FcResultMatch &&
            std::string(reinterpret_cast<char*>(language)) == "en")
            return reinterpret_cast<char*>(value);
    return FcPatternGetString(font, object, 0, &value) == FcResultMatch ? reinterpret_cast<char*>(value) : "";
}

// Runs once, through `families()`. Names are grouped in a map, so families come out sorted by
// their UTF-16 name and the indexes handed to callers do not depend on the order fontconfig lists
// fonts in.
Families read_families() {
    if (FcInit() == FcFalse) return {};
    // Fontconfig keeps caches for the life of the process; ending it at exit lets
    // the leak check tell them from real leaks. Registered after the checker's
    // own exit handler, so it runs first.
    std::atexit([] { FcFini(); });
    // An empty pattern matches every font. The object set names the properties the list carries,
    // so a property read below must also be named here, or its lookup finds nothing.
    FcPattern* any = FcPatternCreate();
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, any, objects);
    std::map<std::u16string, std::vector<Face>> by_name;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        std::u16string family = to_wide(english(font, FC_FAMILY, FC_FAMILYLANG));
        // A font without a family name could not be grouped or asked for, so it is left out.
        if (family.empty()) continue;
        Face face;
        face.name = to_wide(english(font, FC_STYLE, FC_STYLELANG));
        // The lookups leave their variable untouched when the font lacks the property, so these
        // starting values are the defaults: regular and upright. Fontconfig has its own weight
        // scale: its regular 80 becomes 400 and its bold 200 becomes 700.
        double weight = FC_WEIGHT_REGULAR;
        FcPatternGetDouble(font, FC_WEIGHT, 0, &weight);
        face.weight = static_cast<int>(FcWeightToOpenTypeDouble(weight));
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        face.style = slant == FC_SLANT_ITALIC    ? DWRITE_FONT_STYLE_ITALIC
                     : slant == FC_SLANT_OBLIQUE ? DWRITE_FONT_STYLE_OBLIQUE
                                                 : DWRITE_FONT_STYLE_NORMAL;
        by_name[family].push_back(std::move(face));
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(any);
    Families families;
    for (auto& [name, faces] : by_name) {
        // The same face may come from several files (formats, folders): listed once.
        std::ranges::sort(faces, [](const Face& a, const Face& b) { return a.key() < b.key(); });
        // `unique` only drops neighbours, so it relies on the sort above using the same key. Two
        // files that both give weight 700, normal style and "Bold" leave one face.
        auto same = std::ranges::unique(faces, [](const Face& a, const Face& b) { return a.key() == b.key(); });
        faces.erase(same.begin(), same.end());
        families.push_back(Family{name, std::move(faces)});
    }
    return families;
}

// The list is read at the first call and kept for the life of the process. It is never freed or
// changed, and `FontFamily` and `FaceFont` depend on that because they hold references into it. A
// font installed later does not appear, and a failed `FcInit` leaves the list empty for good.
const Families& families() {
    static const Families* const read = new Families(read_families());
    return *read;
}

// A string list with exactly one entry, filed under "en-us". It holds its own copy of the text,
// and index 0 is the only one accepted.
class Names final : public Counted<IDWriteLocalizedStrings> {
public:
    explicit Names(std::u16string name) : Counted(IID_IDWriteLocalizedStrings), name_(std::move(name)) {}
    UINT GetCount() override { return 1; }
    HRESULT FindLocaleName(const WCHAR* locale, UINT* index, BOOL* exists) override {
        if (locale == nullptr || index == nullptr || exists == nullptr) return E_INVALIDARG;
        // Locale names compare without regard to ASCII case, so "EN-US" finds index 0. Another
        // locale is no error: the call still gives S_OK, with `exists` FALSE and the index
        // 0xFFFFFFFF, so callers must test `exists` before using the index.
        std::u16string asked(locale);
        std::ranges::transform(asked, asked.begin(), [](char16_t c) {
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        });
        *exists = asked == u"en-us" ? TRUE : FALSE;
        *index = *exists ? 0 : 0xFFFFFFFF;
        return S_OK;
    }
    // The length leaves out the terminator, while the `size` given to `GetString` must include it:
    // "Arial" reports 5 and needs a buffer of 6.
    HRESULT GetStringLength(UINT index, UINT* length) override {
        if (index != 0 || length == nullptr) return E_INVALIDARG;
        *length = static_cast<UINT>(name_.size());
        return S_OK;
    }
    HRESULT GetString(UINT index, WCHAR* buffer, UINT size) override {
        if (index != 0 || buffer == nullptr) return E_INVALIDARG;
        if (size < name_.size() + 1) return E_NOT_SUFFICIENT_BUFFER;
        std::ranges::copy(name_, buffer);
        buffer[name_.size()] = 0;
        return S_OK;
    }

private:
    std::u16string name_;
};

// Passes the reference of a newly made object to the caller, who must release it. With nowhere to
// put it the object is released here, so the getters can create first and leave the null check to
// this function.
HRESULT hand_out(auto* object, auto** out) {
    if (out == nullptr) {
        object->Release();
        return E_INVALIDARG;
    }
    *out = object;
    return S_OK;
}

class FaceFont final : public Counted<IDWriteFont> {
public:
    explicit FaceFont(const Face& face) : Counted(IID_IDWriteFont), face_(face) {}
    DWRITE_FONT_SIMULATIONS GetSimulations() override { return DWRITE_FONT_SIMULATIONS_NONE; }
    DWRITE_FONT_WEIGHT GetWeight() override { return face_.weight; }
    DWRITE_FONT_STYLE GetStyle() override { return face_.style; }
    HRESULT GetFaceNames(IDWriteLocalizedStrings** names) override {
        // The fault is taken before the arguments are looked at, here and in the other methods, so
        // a call with bad arguments uses up a pending fault too.
        if (take_fault(Call::GetFaceNames)) return E_FAIL;
        return hand_out(new Names(face_.name), names);
    }

private:
    const Face& face_;
};

class FontFamily final : public Counted<IDWriteFontFamily> {
public:
    explicit FontFamily(const Family& family) : Counted(IID_IDWriteFontFamily), family_(family) {}
    UINT GetFontCount() override { return static_cast<UINT>(family_.faces.size()); }
    HRESULT GetFont(UINT index, IDWriteFont** font) override {
        if (index >= family_.faces.size()) return E_INVALIDARG;
        return hand_out(new FaceFont(family_.faces[index]), font);
    }
    HRESULT GetFamilyNames(IDWriteLocalizedStrings** names) override {
        if (take_fault(Call::GetFamilyNames)) return E_FAIL;
        return hand_out(new Names(family_.name), names);
    }

private:
    // Refers into the list of `families()`, so a family may outlive the collection it came from.
    const Family& family_;
};

class Collection final : public Counted<IDWriteFontCollection> {
public:
    Collection() : Counted(IID_IDWriteFontCollection) {}
    UINT GetFontFamilyCount() override { return static_cast<UINT>(families().size()); }
    HRESULT GetFontFamily(UINT index, IDWriteFontFamily** family) override {
        if (take_fault(Call::GetFontFamily)) return E_FAIL;
        if (index >= families().size()) return E_INVALIDARG;
        return hand_out(new FontFamily(families()[index]), family);
    }
};

class Factory final : public Counted<IDWriteFactory> {
public:
    Factory() : Counted(IID_IDWriteFactory) {}
    HRESULT GetSystemFontCollection(IDWriteFontCollection** collection, BOOL) override {
        if (take_fault(Call::GetSystemFontCollection)) return E_FAIL;
        return hand_out(new Collection(), collection);
    }
};

}  // namespace

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

// The out pointer is cleared before the interface is checked, so a caller asking for another
// interface gets E_NOINTERFACE and null. A null `factory` is refused first, since clearing it
// would write through it.
extern "C" HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE, const GUID& iid, IUnknown** factory) {
    if (take_fault(Call::DWriteCreateFactory)) return E_FAIL;
    if (factory == nullptr) return E_INVALIDARG;
    *factory = nullptr;
    if (!same_guid(iid, IID_IDWriteFactory)) return E_NOINTERFACE;
    *factory = new Factory();
    return S_OK;
}
