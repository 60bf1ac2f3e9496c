// Runtime strings, activation factories, `Uri`s and the free-threaded marshaler.
#include "yat/platform/win32/winrt.hpp"

#include <string_view>

#include "yat/platform/win32/counted.hpp"
#include "runtime/runtime.hpp"
#include "yat/platform/win32/faults.hpp"

// What a non-null string handle points to. The handle owns the text until WindowsDeleteString; an
// empty string has no such object and is the null handle. The second member puts live strings into
// the count that winrt_objects_alive reports.
struct HSTRING__ {
    std::u16string text;
    yat::platform::win32::RuntimeObject alive;
};

namespace yat::platform::win32 {

std::atomic<long>& runtime_objects() {
    // Made on first use, so an object built during static initialisation in another source file
    // already finds the counter ready.
    static std::atomic<long> count{0};
    return count;
}

long winrt_objects_alive() { return runtime_objects().load(); }

namespace {

std::u16string_view text_of(HSTRING string) {
    // The view borrows the handle's text and must not outlive it. Null reads as empty.
    return string == nullptr ? std::u16string_view() : std::u16string_view(string->text);
}

bool is_scheme_char(char16_t c, bool first) {
    bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (first) return letter;
    return letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// Absolute only, as the runtime's class insists: a scheme, a colon and more,
// with no blank or control character anywhere.
bool valid_uri(std::u16string_view text) {
    std::size_t colon = text.find(u':');
    // Refuses ":x" for its empty scheme, "abc" for having no colon and "http:" for having nothing
    // after it. The first colon ends the scheme, so later ones, as before a port, are not judged
    // here.
    if (colon == 0 || colon == std::u16string_view::npos || colon + 1 == text.size()) return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (!is_scheme_char(text[i], i == 0)) return false;
    // The comparison with the blank catches every control character below it as well. Characters
    // beyond ASCII pass.
    for (char16_t c : text)
        if (c <= u' ' || c == 0x7F) return false;
    return true;
}

class Uri final : public Counted<IUriRuntimeClass> {
public:
    explicit Uri(std::u16string text) : Counted(IID_IUriRuntimeClass), text_(std::move(text)) {}
    // Not part of the interface: uri_text reaches it after finding that the object is of this
    // class.
    const std::u16string& text() const { return text_; }

private:
    std::u16string text_;
    RuntimeObject alive_;
};

class UriFactory final : public Counted<IUriRuntimeClassFactory> {
public:
    UriFactory() : Counted(IID_IUriRuntimeClassFactory) {}
    HRESULT CreateUri(HSTRING uri, IUriRuntimeClass** instance) override {
        if (take_fault(Call::CreateUri)) return E_FAIL;
        if (instance == nullptr) return E_POINTER;
        *instance = nullptr;
        // A null handle reads as empty text and has no colon, so it fails here and the result
        // stays null.
        if (!valid_uri(text_of(uri))) return E_INVALIDARG;
        *instance = new Uri(std::u16string(text_of(uri)));
        return S_OK;
    }

private:
    RuntimeObject alive_;
};

// The marshaler aggregated into its outer object: its own IUnknown counts its
// life; the IMarshal it hands out is the outer object's face.
// The marshaler aggregated into its outer object: its own IUnknown counts its
// life; the IMarshal it hands out is the outer object's face.
class FreeThreadedMarshaler final : public Counted<IUnknown> {
public:
    explicit FreeThreadedMarshaler(IUnknown* outer) : Counted(IID_IUnknown), marshal_(outer) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        // IMarshal is the one interface diverted to the outer object's face. The rest, and a null
        // result pointer, go to the marshaler's own QueryInterface.
        if (out == nullptr || !same_guid(iid, IID_IMarshal)) return Counted::QueryInterface(iid, out);
        *out = static_cast<IMarshal*>(&marshal_);
        // This counts on the outer object, not on the marshaler, matching the Release the caller
        // will later make through the same pointer.
        marshal_.AddRef();
        return S_OK;
    }

    class Marshal final : public IMarshal {
    public:
        explicit Marshal(IUnknown* outer) : outer_(outer) {}
        // All three methods forward, so whoever holds the IMarshal can get back to the outer
        // object's interfaces and shares its count.
        HRESULT QueryInterface(const GUID& iid, void** out) override { return outer_->QueryInterface(iid, out); }
        ULONG AddRef() override { return outer_->AddRef(); }
        ULONG Release() override { return outer_->Release(); }

    private:
        // Holds no reference. The outer object keeps the marshaler, and a counted pointer back
        // would keep both alive for good.
        IUnknown* outer_;
    };

private:
    Marshal marshal_;
    RuntimeObject alive_;
};

}  // namespace

std::u16string uri_text(IUriRuntimeClass* uri) {
    // Null and objects of any other class fail the cast and give empty text.
    auto* ours = dynamic_cast<Uri*>(uri);
    return ours == nullptr ? std::u16string() : ours->text();
}

bool is_free_threaded_marshaler(IMarshal* marshal) {
    // Recognised by its concrete type, so another implementation of IMarshal, even an equivalent
    // one, gives false. Share handlers are judged by this.
    return dynamic_cast<FreeThreadedMarshaler::Marshal*>(marshal) != nullptr;
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" HRESULT WindowsCreateString(const WCHAR* source, UINT32 length, HSTRING* string) {
    if (take_fault(Call::WindowsCreateString)) return E_OUTOFMEMORY;
    if (string == nullptr) return E_INVALIDARG;
    *string = nullptr;
    // Checked before the source, so a null source with length 0 is a valid way to make the empty
    // string. Null with any other length is an error.
    if (length == 0) return S_OK;
    if (source == nullptr) return E_POINTER;
    *string = new HSTRING__{std::u16string(source, length), {}};
    return S_OK;
}

extern "C" HRESULT WindowsDeleteString(HSTRING string) {
    // Deleting null does nothing, so the empty string needs no case of its own.
    delete string;
    return S_OK;
}

// The buffer belongs to the string and is gone once that is deleted. Null yields a terminated
// empty text rather than a null pointer, so callers may read it without a check.
extern "C" const WCHAR* WindowsGetStringRawBuffer(HSTRING string, UINT32* length) {
    if (length != nullptr) *length = string == nullptr ? 0 : static_cast<UINT32>(string->text.size());
    return string == nullptr ? u"" : string->text.c_str();
}

extern "C" HRESULT RoGetActivationFactory(HSTRING class_id, const GUID& iid, void** factory) {
    if (take_fault(Call::RoGetActivationFactory)) return E_FAIL;
    if (factory == nullptr) return E_POINTER;
    *factory = nullptr;
    if (!runtime_usable()) return CO_E_NOTINITIALIZED;
    std::u16string_view name = text_of(class_id);
    if (name == u"Windows.ApplicationModel.DataTransfer.DataTransferManager")
        return make_data_transfer_interop(iid, factory);
    if (name == u"Windows.Foundation.Uri") {
        auto* made = new UriFactory();
        HRESULT result = made->QueryInterface(iid, factory);
        // Gives up the creator's reference. After a successful query the caller's reference keeps
        // the factory alive; after a failed one this was the last and the factory goes away.
        made->Release();
        return result;
    }
    return REGDB_E_CLASSNOTREG;
}

extern "C" HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** marshaler) {
    if (take_fault(Call::CoCreateFreeThreadedMarshaler)) return E_OUTOFMEMORY;
    if (marshaler == nullptr) return E_INVALIDARG;
    *marshaler = nullptr;
    if (outer == nullptr) return E_INVALIDARG;
    *marshaler = new FreeThreadedMarshaler(outer);
    return S_OK;
}
