// The software Direct3D 11 device of the capture: textures in memory, the
// immediate context's copy and map, and the runtime's device and surfaces
// over them.
#include "capture/direct3d.hpp"

#include <algorithm>
#include <cstring>

#include "model/properties.hpp"

namespace xaml::impl {

namespace {
using yat::platform::win32::Counted;
using yat::platform::win32::same_guid;

// Works directly on the textures' memory with no command queue, so a copy is complete when the
// call returns and a Map straight after it sees the result.
struct Context final : Counted<ID3D11DeviceContext> {
    Context() : Counted(IID_IUnknown) {}
    void CopySubresourceRegion(ID3D11Resource* destination, UINT, UINT x, UINT y, UINT, ID3D11Resource* source, UINT,
                               const D3D11_BOX* box) override {
        if (!destination || !source) return;
        auto& to = texture_of(destination);
        auto& from = texture_of(source);
        UINT left = box ? box->left : 0, top = box ? box->top : 0;
        // The box is cut to the source here, and the loop cuts to the destination. Copying a
        // 100-wide source to x = 60 of a 100-wide texture gives min(100, 40) = 40 pixels a row.
        UINT right = std::min(box ? box->right : from.desc.Width, from.desc.Width);
        UINT bottom = std::min(box ? box->bottom : from.desc.Height, from.desc.Height);
        for (UINT row = top; row < bottom && y + row - top < to.desc.Height; ++row) {
            // Must come before the subtractions below: the values are unsigned, so an empty box or
            // an x past the edge would wrap to a huge width.
            if (left >= right || x >= to.desc.Width) break;
            UINT pixels = std::min(right - left, to.desc.Width - x);
            std::memcpy(to.bytes.data() + (y + row - top) * to.pitch + x * 4, from.bytes.data() + row * from.pitch + left * 4,
                        pixels * 4);
        }
    }
    HRESULT Map(ID3D11Resource* resource, UINT, D3D11_MAP type, UINT, D3D11_MAPPED_SUBRESOURCE* mapped) override {
        if (!resource || !mapped) return E_INVALIDARG;
        auto& t = texture_of(resource);
        // Only a staging texture with CPU read access can be mapped, only for reading, and not
        // again until Unmap.
        if (type != D3D11_MAP_READ || t.desc.Usage != D3D11_USAGE_STAGING || !(t.desc.CPUAccessFlags & D3D11_CPU_ACCESS_READ) ||
            t.mapped)
            return E_INVALIDARG;
        // The caller gets a pointer into the texture's own bytes, not a copy, and must step from
        // row to row by the pitch, which can be larger than width times 4.
        t.mapped = true;
        *mapped = {t.bytes.data(), t.pitch, t.pitch * t.desc.Height};
        return S_OK;
    }
    void Unmap(ID3D11Resource* resource, UINT) override {
        if (resource) texture_of(resource).mapped = false;
    }
};

struct Device;
// The device's DXGI face: the same object, its count the device's.
struct DxgiFace final : IDXGIDevice {
    // A plain pointer is enough: the face is a member of the device, so it cannot outlive it, and
    // references taken through the face keep the whole device alive.
    Device* device = nullptr;
    HRESULT QueryInterface(const GUID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
};

struct Device final : Counted<ID3D11Device> {
    Device() : Counted(IID_ID3D11Device) { dxgi.device = this; }
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (out && same_guid(iid, IID_IDXGIDevice)) {
            AddRef();
            *out = static_cast<IDXGIDevice*>(&dxgi);
            return S_OK;
        }
        return Counted::QueryInterface(iid, out);
    }
    HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const void*, ID3D11Texture2D** texture) override {
        // A MipLevels of 0 passes, and the Texture constructor then turns it into a single level.
        if (!desc || !texture || desc->Width == 0 || desc->Height == 0 || desc->Format != DXGI_FORMAT_B8G8R8A8_UNORM ||
            desc->MipLevels > 1 || desc->ArraySize != 1)
            return E_INVALIDARG;
        *texture = new Texture(*desc);
        return S_OK;
    }
    void GetImmediateContext(ID3D11DeviceContext** out) override {
        // The caller receives its own reference, so the context may outlive the device, whose
        // destructor gives up just the device's share.
        context->AddRef();
        *out = context;
    }
    DxgiFace dxgi;
    Context* context = new Context();

private:
    ~Device() override { context->Release(); }
};

HRESULT DxgiFace::QueryInterface(const GUID& iid, void** out) { return device->QueryInterface(iid, out); }
ULONG DxgiFace::AddRef() { return device->AddRef(); }
ULONG DxgiFace::Release() { return device->Release(); }

// What a runtime device or surface holds: one reference to its Direct3D object.
struct Held {
    // Stored by way of ID3D11Device or ID3D11Texture2D, and device_of casts it back down the same
    // path, so what goes in must be converted through that interface.
    IUnknown* object = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (object) object->Release();
    }
};
}  // namespace

Texture::Texture(const D3D11_TEXTURE2D_DESC& d) : Counted(IID_ID3D11Texture2D), desc(d) {
    desc.MipLevels = 1;
    // Rounds the row up to a multiple of 256 bytes: 100 pixels need 400 bytes and get 512, while
    // 64 pixels need exactly 256 and stay there.
    pitch = (desc.Width * 4 + 255) / 256 * 256;
    bytes.assign(static_cast<std::size_t>(pitch) * desc.Height, 0);
}

// An unchecked cast, valid only for resources made as Texture.
Texture& texture_of(ID3D11Resource* resource) { return *static_cast<Texture*>(resource); }

ID3D11Device* create_software_device() { return new Device(); }

// Returns a borrowed pointer; a caller that keeps it must add a reference.
ID3D11Device* device_of(const Windows::Graphics::DirectX::Direct3D11::IDirect3DDevice& device) {
    return static_cast<ID3D11Device*>(state_of<Held>(self(device)).object);
}

Windows::Graphics::DirectX::Direct3D11::IDirect3DSurface make_surface(Texture* texture) {
    NodePtr node = make_node(Windows::Graphics::DirectX::Direct3D11::IDirect3DSurface::class_info());
    texture->AddRef();
    state_of<Held>(*node).object = static_cast<ID3D11Texture2D*>(texture);
    return as_handle<Windows::Graphics::DirectX::Direct3D11::IDirect3DSurface>(node);
}

}  // namespace xaml::impl

extern "C" HRESULT D3D11CreateDevice(void*, D3D_DRIVER_TYPE driver, HMODULE, UINT, const D3D_FEATURE_LEVEL*, UINT,
                                     UINT sdk_version, ID3D11Device** device, D3D_FEATURE_LEVEL* level,
                                     ID3D11DeviceContext** context) {
    if (sdk_version != D3D11_SDK_VERSION) return E_INVALIDARG;
    // No adapter: only the software driver draws.
    if (driver != D3D_DRIVER_TYPE_WARP) return DXGI_ERROR_UNSUPPORTED;
    // This is a C function that reports by HRESULT, so the exception is turned into its code
    // before it can leave.
    try {
        xaml::impl::take_fault("D3D11CreateDevice");
    } catch (const xaml::hresult_error& e) {
        return e.code();
    }
    ID3D11Device* made = xaml::impl::create_software_device();
    if (level) *level = D3D_FEATURE_LEVEL_11_0;
    // The new device starts with one reference, which goes to the caller or is released below. A
    // caller asking only for the context still gets a working one, since it holds its own
    // reference.
    if (context) made->GetImmediateContext(context);
    if (device)
        *device = made;
    else
        made->Release();
    return S_OK;
}

namespace xaml::Windows::Graphics::DirectX::Direct3D11 {

YAT_XAML_CLASS_RECORD(IDirect3DDevice, IInspectable, "IDirect3DDevice")
YAT_XAML_CLASS_RECORD(IDirect3DSurface, IInspectable, "IDirect3DSurface")

HRESULT CreateDirect3D11DeviceFromDXGIDevice(IDXGIDevice* dxgi, IDirect3DDevice* device) {
    if (!dxgi || !device) return E_INVALIDARG;
    void* d3d = nullptr;
    if (HRESULT hr = dxgi->QueryInterface(IID_ID3D11Device, &d3d); hr != S_OK) return hr;
    impl::NodePtr node = impl::make_node(IDirect3DDevice::class_info());
    // QueryInterface already added a reference, and Held takes it over, so there is no AddRef
    // here.
    impl::state_of<impl::Held>(*node).object = static_cast<ID3D11Device*>(d3d);
    *device = impl::as_handle<IDirect3DDevice>(node);
    return S_OK;
}

HRESULT GetDXGIInterfaceFromObject(const IInspectable& object, const GUID& iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // The class is checked first because only these two kinds of object carry a Held state to
    // read.
    if (!object.try_as<IDirect3DDevice>() && !object.try_as<IDirect3DSurface>()) return E_NOINTERFACE;
    IUnknown* held = impl::state_of<impl::Held>(impl::self(object)).object;
    return held ? held->QueryInterface(iid, out) : E_NOINTERFACE;
}

}  // namespace xaml::Windows::Graphics::DirectX::Direct3D11
