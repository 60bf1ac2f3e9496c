// The Windows Runtime's plumbing the share sheet uses: its strings (HSTRING),
// activation factories, the `Uri` class, joining the multithreaded apartment and
// the free-threaded marshaler that makes an object callable from any thread.
//
// Two classes can be activated: "Windows.Foundation.Uri" (IUriRuntimeClassFactory)
// and "Windows.ApplicationModel.DataTransfer.DataTransferManager" (share.hpp).
// The trap: as on the system, RoGetActivationFactory answers CO_E_NOTINITIALIZED
// on a thread that joined no apartment while the process holds no MTA usage.
// A `Uri` must be absolute (a scheme, a colon, then text without blanks or
// controls); anything else is refused with E_INVALIDARG.
// Every call can be made to fail with `testing::fail_next` (faults.hpp).
#pragma once

#include <cstdint>
#include <string>

#include "yat/platform/win32/ole.hpp"

struct HSTRING__;
using HSTRING = HSTRING__*;
using UINT32 = std::uint32_t;
using CO_MTA_USAGE_COOKIE = struct CO_MTA_USAGE_COOKIE__*;

struct EventRegistrationToken {
    std::int64_t value;
};

inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
inline constexpr HRESULT RPC_E_WRONG_THREAD = static_cast<HRESULT>(0x8001010E);

inline constexpr GUID IID_IAgileObject{0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};
inline constexpr GUID IID_IMarshal{0x00000003, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IUriRuntimeClassFactory{
    0x44a9796f, 0x723e, 0x4fdf, {0xa2, 0x18, 0x03, 0x3e, 0x75, 0xb0, 0xc0, 0x84}};
inline constexpr GUID IID_IUriRuntimeClass{0x9e365e57, 0x48b2, 0x4160, {0x95, 0x6f, 0xc7, 0x38, 0x51, 0x20, 0xbb, 0xfc}};

// A marker: an object answering it may be called from any thread.
struct IAgileObject : IUnknown {
protected:
    ~IAgileObject() = default;
};
// Only ever the free-threaded marshaler's here; its marshalling methods are the
// runtime's own business and nothing here calls them.
struct IMarshal : IUnknown {
protected:
    ~IMarshal() = default;
};
struct IUriRuntimeClass : IUnknown {
protected:
    ~IUriRuntimeClass() = default;
};
struct IUriRuntimeClassFactory : IUnknown {
    virtual HRESULT CreateUri(HSTRING uri, IUriRuntimeClass** instance) = 0;

protected:
    ~IUriRuntimeClassFactory() = default;
};

extern "C" {
// A copy of `length` units of `source`; length 0 gives the null (empty) string.
HRESULT WindowsCreateString(const WCHAR* source, UINT32 length, HSTRING* string);
HRESULT WindowsDeleteString(HSTRING string);
// Terminated; u"" for the null string.
const WCHAR* WindowsGetStringRawBuffer(HSTRING string, UINT32* length);
HRESULT RoGetActivationFactory(HSTRING class_id, const GUID& iid, void** factory);
// From now on every thread of the process may use the runtime; one usage per call.
HRESULT CoIncrementMTAUsage(CO_MTA_USAGE_COOKIE* cookie);
HRESULT CoDecrementMTAUsage(CO_MTA_USAGE_COOKIE cookie);
// The marshaler's own IUnknown, aggregated by `outer`: it answers IMarshal, whose
// references go to `outer`. The caller keeps it and releases it when `outer` dies.
HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** marshaler);
}

namespace yat::platform::win32 {

// The text a `Uri` of this layer was made from; empty for anything else.
std::u16string uri_text(IUriRuntimeClass* uri);
// Whether `marshal` is a free-threaded marshaler's IMarshal.
bool is_free_threaded_marshaler(IMarshal* marshal);
// Strings, `Uri`s, marshalers and share objects alive now, for leak checks.
long winrt_objects_alive();

}  // namespace yat::platform::win32
