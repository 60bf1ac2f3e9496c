// The share sheet as a recording stand-in: a window's DataTransferManager (got
// through IDataTransferManagerInterop) with its DataRequested event, and the
// DataRequest, DataPackage and property set a share target's request hands to
// the event's handlers.
//
// No share target exists here, so ShowShareUIForWindow only records the window;
// `testing::play_share_target` then plays the target asking for the data, on the
// calling thread, which may be any thread: it invokes the handlers of that
// window's manager and reads back what they put into the package. As on the
// system, a handler registered on one thread is only called from another when
// it is agile (answers IAgileObject and the free-threaded marshaler's IMarshal);
// otherwise the request fails with RPC_E_WRONG_THREAD.
// A window has one manager while anyone holds it; it holds its handlers until
// they are removed or it dies.
// Every call can be made to fail with `testing::fail_next` (faults.hpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "yat/platform/win32/winrt.hpp"

inline constexpr GUID IID_IDataTransferManagerInterop{
    0x3a3dcd6c, 0x3eab, 0x43dc, {0xbc, 0xde, 0x45, 0x67, 0x1c, 0xe8, 0x00, 0xc8}};
inline constexpr GUID IID_IDataTransferManager{
    0xa5caee9b, 0x8708, 0x49d1, {0x8d, 0x36, 0x67, 0xd2, 0x5a, 0x8d, 0xa0, 0x0c}};
inline constexpr GUID IID_IDataRequestedEventArgs{
    0xcb8ba807, 0x6ac5, 0x43c9, {0x8a, 0xc5, 0x9b, 0xa2, 0x32, 0x16, 0x31, 0x82}};
inline constexpr GUID IID_IDataRequest{0x4341ae3b, 0xfc12, 0x4e53, {0x8c, 0x02, 0xac, 0x71, 0x4c, 0x41, 0x5a, 0x27}};
inline constexpr GUID IID_IDataPackage{0x61ebf5c7, 0xefea, 0x4346, {0x95, 0x54, 0x98, 0x1d, 0x7e, 0x19, 0x8f, 0xfe}};
inline constexpr GUID IID_IDataPackage2{0x041c1fe9, 0x2409, 0x45e1, {0xa5, 0x38, 0x4c, 0x53, 0xee, 0xee, 0x04, 0xa7}};
inline constexpr GUID IID_IDataPackagePropertySet{
    0xcd1c93eb, 0x4c4c, 0x443a, {0xa8, 0xd3, 0xf5, 0xc2, 0x41, 0xe9, 0x16, 0x89}};
// TypedEventHandler<DataTransferManager, DataRequestedEventArgs>.
inline constexpr GUID IID_DataRequestedHandler{
    0xec6f9cc8, 0x46d0, 0x5e0e, {0xb4, 0xd2, 0x7d, 0x77, 0x73, 0xae, 0x37, 0xa0}};

struct IDataPackagePropertySet : IUnknown {
    virtual HRESULT put_Title(HSTRING value) = 0;

protected:
    ~IDataPackagePropertySet() = default;
};
struct IDataPackage : IUnknown {
    virtual HRESULT get_Properties(IDataPackagePropertySet** value) = 0;

protected:
    ~IDataPackage() = default;
};
struct IDataPackage2 : IUnknown {
    virtual HRESULT SetWebLink(IUriRuntimeClass* value) = 0;

protected:
    ~IDataPackage2() = default;
};
struct IDataRequest : IUnknown {
    virtual HRESULT get_Data(IDataPackage** value) = 0;

protected:
    ~IDataRequest() = default;
};
struct IDataRequestedEventArgs : IUnknown {
    virtual HRESULT get_Request(IDataRequest** value) = 0;

protected:
    ~IDataRequestedEventArgs() = default;
};
struct IDataTransferManager;
struct IDataRequestedHandler : IUnknown {
    virtual HRESULT Invoke(IDataTransferManager* sender, IDataRequestedEventArgs* args) = 0;

protected:
    ~IDataRequestedHandler() = default;
};
struct IDataTransferManager : IUnknown {
    // The manager holds a reference to the handler until it is removed.
    virtual HRESULT add_DataRequested(IDataRequestedHandler* handler, EventRegistrationToken* token) = 0;
    // An unknown token is ignored (S_OK), as for any event.
    virtual HRESULT remove_DataRequested(EventRegistrationToken token) = 0;

protected:
    ~IDataTransferManager() = default;
};
struct IDataTransferManagerInterop : IUnknown {
    // E_INVALIDARG for a window that does not exist.
    virtual HRESULT GetForWindow(HWND window, const GUID& iid, void** manager) = 0;
    virtual HRESULT ShowShareUIForWindow(HWND window) = 0;

protected:
    ~IDataTransferManagerInterop() = default;
};

namespace yat::platform::win32 {

// What a share target received.
struct SharedData {
    HRESULT result = S_OK;      // the first failing handler's, else S_OK
    int handlers_invoked = 0;
    std::optional<std::u16string> title;
    std::optional<std::u16string> web_link;
};

// The windows ShowShareUIForWindow was asked for and not yet played, oldest first.
std::vector<HWND> pending_share_windows();

namespace testing {
// Plays the share target of the oldest pending share UI: a new package is handed
// to each handler of the window's manager, in order of registration. Nothing
// when no share UI is pending.
std::optional<SharedData> play_share_target();
// Forgets the pending share UIs.
void clear_share_records();
}  // namespace testing

}  // namespace yat::platform::win32
