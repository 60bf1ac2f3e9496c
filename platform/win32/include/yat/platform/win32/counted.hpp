// The reference count and interface answers of the layer's COM objects:
// `Interface` and IUnknown, the rest refused. One reference at construction, the
// maker's.
#pragma once

#include <atomic>
#include <cstring>

#include "yat/platform/win32/ole.hpp"

namespace yat::platform::win32 {

inline bool same_guid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

template <class Interface>
class Counted : public Interface {
public:
    explicit Counted(const GUID& iid) : iid_(iid) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (out == nullptr) return E_INVALIDARG;
        *out = same_guid(iid, IID_IUnknown) || same_guid(iid, iid_) ? this : nullptr;
        if (*out == nullptr) return E_NOINTERFACE;
        this->AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;

private:
    const GUID& iid_;
    std::atomic<ULONG> references_{1};
};

}  // namespace yat::platform::win32
