// OLE drag and drop in the shape the shim's drop target expects: the COM
// interfaces it implements or calls (IDropTarget, IDataObject, IEnumFORMATETC),
// RegisterDragDrop, and data objects over global memory blocks, as the
// clipboard stand-in keeps them (clipboard.hpp).
//
// No other application drags here, so a drag is simulated: `simulate_drag`
// calls the target registered for the window under each point in turn, as the
// system's drag loop does, on the calling thread, which must own the windows.
// The interfaces are plain C++ abstract classes; reference counts are the
// implementer's, as in COM.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "yat/platform/clipboard.hpp"
#include "yat/platform/win32/system.hpp"

using ULONG = std::uint32_t;
using CLIPFORMAT = WORD;

struct POINTL {
    LONG x;
    LONG y;
};
struct FORMATETC {
    CLIPFORMAT cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
struct IUnknown;
struct STGMEDIUM {
    DWORD tymed;
    HGLOBAL hGlobal;  // the one kind of medium there is here
    IUnknown* pUnkForRelease;
};

inline constexpr GUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IEnumFORMATETC{0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IDataObject{0x0000010e, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IDropTarget{0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr DWORD DATADIR_GET = 1;
inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
inline constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069);
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);

struct IUnknown {
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
struct IEnumFORMATETC : IUnknown {
    virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;

protected:
    ~IEnumFORMATETC() = default;
};
struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;

protected:
    ~IDataObject() = default;
};
struct IDropTarget : IUnknown {
    virtual HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keys, POINTL at, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) = 0;

protected:
    ~IDropTarget() = default;
};

extern "C" {
// The window holds a reference to the target until RevokeDragDrop.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);
// Frees the medium's block (GlobalFree), or releases its owner when it has one.
void ReleaseStgMedium(STGMEDIUM* medium);
}

namespace yat::platform::win32 {

// A data object offering each block under its format, as global memory; one
// reference, the caller's.
IDataObject* make_data_object(std::vector<std::pair<UINT, std::vector<std::uint8_t>>> blocks);
// The block of a CF_HDROP list and of CF_UNICODETEXT.
std::vector<std::uint8_t> file_drop_block(const std::vector<std::u16string>& files);
std::vector<std::uint8_t> unicode_text_block(std::u16string_view text);

// Enters at the first point (screen coordinates), moves over the others and
// drops at the last; the target under each point is asked, a target left gets
// DragLeave. Answers the effect of the drop, DROPEFFECT_NONE when no target took it.
DWORD simulate_drag(IDataObject* data, const std::vector<POINT>& path, DWORD keys = 0);

}  // namespace yat::platform::win32
