// What the Windows Runtime stand-in's files share inside the layer.
#pragma once

#include <atomic>

#include "yat/platform/win32/winrt.hpp"

namespace yat::platform::win32 {

// Whether the calling thread joined an apartment, or the process holds MTA usage.
bool runtime_usable();
// The DataTransferManager's static factory, as `iid`.
HRESULT make_data_transfer_interop(const GUID& iid, void** out);

std::atomic<long>& runtime_objects();
// A member of every object counted by `winrt_objects_alive`.
struct RuntimeObject {
    RuntimeObject() { ++runtime_objects(); }
    RuntimeObject(const RuntimeObject&) = delete;
    RuntimeObject& operator=(const RuntimeObject&) = delete;
    ~RuntimeObject() { --runtime_objects(); }
};

}  // namespace yat::platform::win32
