// Offering a link to the system's share sheet for the active window.
//
// The share target asks for the data later, from any thread, through the
// DataRequested handler registered here; so the handler is agile and holds
// only its own immutable link and title. Each thread keeps one registration:
// a new share removes the previous handler first, so a target that asks late
// receives the latest link and never an older one.
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/share.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/winui/system/system_operations.hpp"

namespace yat::winui {

namespace {

// An HSTRING made from UTF-8, deleted with the holder.
struct RuntimeString {
    HSTRING value = nullptr;
    explicit RuntimeString(std::string_view text) {
        const std::u16string wide = platform::to_wide(text);
        if (WindowsCreateString(reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<UINT32>(wide.size()),
                                &value) != S_OK)
            value = nullptr;
    }
    ~RuntimeString() {
        if (value) WindowsDeleteString(value);
    }
    RuntimeString(const RuntimeString&) = delete;
    RuntimeString& operator=(const RuntimeString&) = delete;
};

bool same_id(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

template <class T>
struct Held {
    T* object = nullptr;
    ~Held() {
        if (object) object->Release();
    }
    void** out() { return reinterpret_cast<void**>(&object); }
};

// Fills the data package with the title and the link when a share target asks.
class DataRequestedHandler final : public IDataRequestedHandler {
public:
    DataRequestedHandler(IUriRuntimeClass* uri, std::string_view title) : uri_(uri), title_(title) {
        uri_->AddRef();
        CoCreateFreeThreadedMarshaler(this, &marshaler_);
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (same_id(iid, IID_IMarshal)) return marshaler_ ? marshaler_->QueryInterface(iid, out) : E_NOINTERFACE;
        if (!same_id(iid, IID_IUnknown) && !same_id(iid, IID_IAgileObject) && !same_id(iid, IID_DataRequestedHandler))
            return E_NOINTERFACE;
        *out = static_cast<IDataRequestedHandler*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        const ULONG left = --count_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT Invoke(IDataTransferManager*, IDataRequestedEventArgs* args) override {
        Held<IDataRequest> request;
        Held<IDataPackage> package;
        Held<IDataPackagePropertySet> properties;
        Held<IDataPackage2> second;
        if (HRESULT hr = args->get_Request(&request.object); hr != S_OK) return hr;
        if (HRESULT hr = request.object->get_Data(&package.object); hr != S_OK) return hr;
        if (HRESULT hr = package.object->get_Properties(&properties.object); hr != S_OK) return hr;
        RuntimeString title(title_);
        if (HRESULT hr = properties.object->put_Title(title.value); hr != S_OK) return hr;
        if (HRESULT hr = package.object->QueryInterface(IID_IDataPackage2, second.out()); hr != S_OK) return hr;
        return second.object->SetWebLink(uri_);
    }

private:
    ~DataRequestedHandler() {
        uri_->Release();
        if (marshaler_) marshaler_->Release();
    }

    std::atomic<ULONG> count_{1};
    IUriRuntimeClass* uri_;
    const std::string title_;
    IUnknown* marshaler_ = nullptr;
};

// This thread's one registration, removed when replaced or when the thread ends.
struct ShareRegistration {
    IDataTransferManager* manager = nullptr;
    EventRegistrationToken token{};
    void clear() {
        if (!manager) return;
        manager->remove_DataRequested(token);  // a failed removal changes nothing we could mend
        manager->Release();
        manager = nullptr;
    }
    ~ShareRegistration() { clear(); }
};
thread_local ShareRegistration registration;

template <class Factory>
bool activation_factory(const char* class_name, const GUID& iid, Factory** factory) {
    RuntimeString name(class_name);
    HRESULT hr = RoGetActivationFactory(name.value, iid, reinterpret_cast<void**>(factory));
    if (hr == CO_E_NOTINITIALIZED) {
        CO_MTA_USAGE_COOKIE cookie = nullptr;
        if (CoIncrementMTAUsage(&cookie) == S_OK)
            hr = RoGetActivationFactory(name.value, iid, reinterpret_cast<void**>(factory));
    }
    return hr == S_OK && *factory;
}

}  // namespace

bool winui_share_link(std::string_view link, std::string_view title) {
    Held<IDataTransferManagerInterop> interop;
    if (!activation_factory("Windows.ApplicationModel.DataTransfer.DataTransferManager",
                            IID_IDataTransferManagerInterop, &interop.object))
        return false;
    HWND window = GetActiveWindow();
    if (!window) return false;
    Held<IDataTransferManager> manager;
    if (interop.object->GetForWindow(window, IID_IDataTransferManager, manager.out()) != S_OK || !manager.object)
        return false;
    Held<IUriRuntimeClassFactory> uris;
    if (!activation_factory("Windows.Foundation.Uri", IID_IUriRuntimeClassFactory, &uris.object)) return false;
    Held<IUriRuntimeClass> uri;
    RuntimeString link_text(link);
    if (uris.object->CreateUri(link_text.value, &uri.object) != S_OK || !uri.object) return false;

    registration.clear();
    Held<DataRequestedHandler> handler{new DataRequestedHandler(uri.object, title.empty() ? link : title)};
    EventRegistrationToken token{};
    if (manager.object->add_DataRequested(handler.object, &token) != S_OK) return false;
    registration.manager = std::exchange(manager.object, nullptr);
    registration.token = token;
    return interop.object->ShowShareUIForWindow(window) == S_OK;
}

}  // namespace yat::winui
