// The taskbar button and the jump list, as recording stand-ins: the COM objects
// the shim creates (TaskbarList, DestinationList, EnumerableObjectCollection,
// ShellLink with its property store) take their calls, answer as the system does,
// and keep what a user would see, for tests to read.
//
// There is no taskbar here: the overlay, the progress and the committed tasks are
// just kept. LoadImageW reads icon files (src/gdi/icon_files.hpp tells which).
// Every method can be made to fail with `testing::fail_next` (faults.hpp).
#pragma once

#include <string>
#include <vector>

#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/ole.hpp"

inline constexpr GUID CLSID_TaskbarList{0x56FDF344, 0xFD6D, 0x11d0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
inline constexpr GUID IID_ITaskbarList3{0xea1afb91, 0x9e28, 0x4b86, {0x90, 0xe9, 0x9e, 0x9f, 0x8a, 0x5e, 0xef, 0xaf}};
inline constexpr GUID CLSID_DestinationList{0x77f10cf0, 0x3db5, 0x4966, {0xb5, 0x20, 0xb7, 0xc5, 0x4f, 0xd3, 0x5e, 0xd6}};
inline constexpr GUID IID_ICustomDestinationList{0x6332debf, 0x87b5, 0x4670, {0x90, 0xc0, 0x5e, 0x57, 0xb4, 0x08, 0xa4, 0x9e}};
inline constexpr GUID CLSID_EnumerableObjectCollection{0x2d3468c1, 0x36a7, 0x43b6, {0xac, 0x24, 0xd3, 0xf0, 0x2f, 0xd9, 0x60, 0x7a}};
inline constexpr GUID IID_IObjectArray{0x92ca9dcd, 0x5622, 0x4bba, {0xa8, 0x05, 0x5e, 0x9f, 0x54, 0x1b, 0xd8, 0xc9}};
inline constexpr GUID IID_IObjectCollection{0x5632b1a4, 0xe38a, 0x400a, {0x92, 0x8a, 0xd4, 0xcd, 0x63, 0x23, 0x02, 0x95}};
inline constexpr GUID CLSID_ShellLink{0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IShellLinkW{0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IPropertyStore{0x886d8eeb, 0x8cf2, 0x4446, {0x8d, 0x02, 0xcd, 0xba, 0x1d, 0xbd, 0xcf, 0x99}};

struct PROPERTYKEY {
    GUID fmtid;
    DWORD pid;
};
inline constexpr PROPERTYKEY PKEY_Title{{0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}}, 2};
using VARTYPE = WORD;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_LPWSTR = 31;
// The one kind of value there is here: a wide string owned by the variant.
struct PROPVARIANT {
    VARTYPE vt;
    WCHAR* pwszVal;
};

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
enum TBPFLAG : int { TBPF_NOPROGRESS = 0, TBPF_INDETERMINATE = 0x1, TBPF_NORMAL = 0x2, TBPF_ERROR = 0x4, TBPF_PAUSED = 0x8 };
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);

struct ITaskbarList3 : IUnknown {
    virtual HRESULT HrInit() = 0;
    virtual HRESULT SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) = 0;
    virtual HRESULT SetProgressState(HWND window, TBPFLAG flags) = 0;
    // A null icon removes the overlay. The icon is copied: the caller may destroy it.
    virtual HRESULT SetOverlayIcon(HWND window, HICON icon, LPCWSTR description) = 0;

protected:
    ~ITaskbarList3() = default;
};
struct IObjectArray : IUnknown {
    virtual HRESULT GetCount(UINT* count) = 0;
    virtual HRESULT GetAt(UINT index, const GUID& iid, void** out) = 0;

protected:
    ~IObjectArray() = default;
};
struct IObjectCollection : IObjectArray {
    virtual HRESULT AddObject(IUnknown* object) = 0;
    virtual HRESULT Clear() = 0;

protected:
    ~IObjectCollection() = default;
};
struct IShellLinkW : IUnknown {
    virtual HRESULT SetPath(LPCWSTR path) = 0;
    virtual HRESULT SetArguments(LPCWSTR arguments) = 0;
    virtual HRESULT SetIconLocation(LPCWSTR path, int index) = 0;

protected:
    ~IShellLinkW() = default;
};
struct IPropertyStore : IUnknown {
    virtual HRESULT SetValue(const PROPERTYKEY& key, const PROPVARIANT& value) = 0;
    virtual HRESULT Commit() = 0;

protected:
    ~IPropertyStore() = default;
};
struct ICustomDestinationList : IUnknown {
    virtual HRESULT SetAppID(LPCWSTR app_id) = 0;
    // `removed` receives the tasks the user removed: none here, as an IObjectArray.
    virtual HRESULT BeginList(UINT* min_slots, const GUID& iid, void** removed) = 0;
    virtual HRESULT AddUserTasks(IObjectArray* links) = 0;
    virtual HRESULT CommitList() = 0;
    virtual HRESULT AbortList() = 0;
    virtual HRESULT DeleteList(LPCWSTR app_id) = 0;

protected:
    ~ICustomDestinationList() = default;
};

extern "C" {
HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD context, const GUID& iid, void** out);
HRESULT InitPropVariantFromString(LPCWSTR text, PROPVARIANT* value);
HRESULT PropVariantClear(PROPVARIANT* value);
// Icons from files only (LR_LOADFROMFILE); null with ERROR_FILE_NOT_FOUND for a
// file that cannot be read, ERROR_INVALID_DATA for one that holds no icon.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
}

namespace yat::platform::win32 {

// What the taskbar button shows.
struct TaskbarButton {
    HWND window = nullptr;   // the window of the last call
    bool overlay = false;
    IconPixels overlay_icon;
    std::u16string overlay_description;
    TBPFLAG progress_state = TBPF_NOPROGRESS;
    ULONGLONG progress_completed = 0;
    ULONGLONG progress_total = 0;
};
struct JumpTask {
    std::u16string title;
    std::u16string path;
    std::u16string arguments;
    std::u16string icon_path;
    int icon_index = 0;
};
struct JumpList {
    std::u16string app_id;
    std::vector<JumpTask> tasks;  // as committed last; empty after DeleteList
};

TaskbarButton taskbar_button();
JumpList jump_list();
// Names of the shell calls made, in order ("SetProgressState", "BeginList", ...).
std::vector<std::string> shell_calls();
// Back to no overlay, no progress, no jump list and no calls.
void clear_shell_records();

}  // namespace yat::platform::win32
