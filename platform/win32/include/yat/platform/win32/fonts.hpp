// The installed fonts as DirectWrite's system font collection shows them, read
// from fontconfig: families by name, each with its faces (style name, weight,
// slant). Only real faces are listed, so no face carries simulations.
//
// Every name comes in one locale, "en-us" (fontconfig's English name where the
// font has one, else its first). Families are in name order, faces by weight,
// then upright before italic. The list is read once per process; fontconfig is
// shut down at exit (before the leak check).
// The interfaces are plain C++ abstract classes; reference counts as in COM.
#pragma once

#include "yat/platform/win32/ole.hpp"

using DWRITE_FONT_WEIGHT = int;
enum DWRITE_FONT_STYLE : int { DWRITE_FONT_STYLE_NORMAL = 0, DWRITE_FONT_STYLE_OBLIQUE = 1, DWRITE_FONT_STYLE_ITALIC = 2 };
enum DWRITE_FONT_SIMULATIONS : int { DWRITE_FONT_SIMULATIONS_NONE = 0 };
enum DWRITE_FACTORY_TYPE : int { DWRITE_FACTORY_TYPE_SHARED = 0, DWRITE_FACTORY_TYPE_ISOLATED = 1 };

inline constexpr GUID IID_IDWriteFactory{0xb859ee5a, 0xd838, 0x4b5b, {0xa2, 0xe8, 0x1a, 0xdc, 0x7d, 0x93, 0xdb, 0x48}};
inline constexpr GUID IID_IDWriteFontCollection{0xa84cee02, 0x3eea, 0x4eee, {0xa8, 0x27, 0x87, 0xc1, 0xa0, 0x2a, 0x0f, 0xcc}};
inline constexpr GUID IID_IDWriteFontFamily{0xda20d8ef, 0x812a, 0x4c43, {0x98, 0x02, 0x62, 0xec, 0x4a, 0xbd, 0x7a, 0xdd}};
inline constexpr GUID IID_IDWriteFont{0xacd16696, 0x8c14, 0x4f5d, {0x87, 0x7e, 0xfe, 0x3f, 0xc1, 0xd3, 0x27, 0x38}};
inline constexpr GUID IID_IDWriteLocalizedStrings{0x08256209, 0x099a, 0x4b34, {0xb8, 0x6d, 0xc2, 0x2b, 0x11, 0x0e, 0x77, 0x71}};

struct IDWriteLocalizedStrings : IUnknown {
    virtual UINT GetCount() = 0;
    virtual HRESULT FindLocaleName(const WCHAR* locale, UINT* index, BOOL* exists) = 0;
    // Without the terminator.
    virtual HRESULT GetStringLength(UINT index, UINT* length) = 0;
    // `size` counts the terminator; E_NOT_SUFFICIENT_BUFFER when it does not fit.
    virtual HRESULT GetString(UINT index, WCHAR* buffer, UINT size) = 0;

protected:
    ~IDWriteLocalizedStrings() = default;
};
struct IDWriteFont : IUnknown {
    virtual DWRITE_FONT_SIMULATIONS GetSimulations() = 0;
    virtual DWRITE_FONT_WEIGHT GetWeight() = 0;
    virtual DWRITE_FONT_STYLE GetStyle() = 0;
    virtual HRESULT GetFaceNames(IDWriteLocalizedStrings** names) = 0;

protected:
    ~IDWriteFont() = default;
};
struct IDWriteFontFamily : IUnknown {
    virtual UINT GetFontCount() = 0;
    virtual HRESULT GetFont(UINT index, IDWriteFont** font) = 0;
    virtual HRESULT GetFamilyNames(IDWriteLocalizedStrings** names) = 0;

protected:
    ~IDWriteFontFamily() = default;
};
struct IDWriteFontCollection : IUnknown {
    virtual UINT GetFontFamilyCount() = 0;
    virtual HRESULT GetFontFamily(UINT index, IDWriteFontFamily** family) = 0;

protected:
    ~IDWriteFontCollection() = default;
};
struct IDWriteFactory : IUnknown {
    virtual HRESULT GetSystemFontCollection(IDWriteFontCollection** collection, BOOL check_for_updates) = 0;

protected:
    ~IDWriteFactory() = default;
};

inline constexpr HRESULT E_NOT_SUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007A);

extern "C" {
// The shared factory; `iid` must be IID_IDWriteFactory.
HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE type, const GUID& iid, IUnknown** factory);
}
