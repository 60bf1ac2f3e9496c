// Window capture in the shape of the system's graphics capture over Direct3D
// 11: a device, a capture item for a window, a frame pool that hands out
// frames of the window's picture, and the textures they are read back through.
//
// There is no graphics adapter: D3D11CreateDevice makes only the software
// (WARP) driver; the hardware driver answers DXGI_ERROR_UNSUPPORTED. A frame is
// the window layer's `capture_window` of the item's window (the title strip
// above the client, no side frame) in premultiplied B8G8R8A8, stamped with the
// stand-in's performance counter (SystemRelativeTime, in 100 ns units). A
// started session's pool takes a frame at the first TryGetNextFrame and then
// at most one a frame (16 ms of the window layer's clock), only while the
// window is visible and not minimised, and only while fewer frames than its
// buffers are out (a frame holds its buffer until Close). The texture is the
// pool's size; a window grown since shows a content size larger than it.
// Mapped textures have rows padded to 256 bytes.
//
// For tests of the callers' fallbacks (driver.hpp's `fail_next`):
// "GraphicsCaptureSession.IsSupported" makes the next IsSupported answer false;
// "D3D11CreateDevice" fails the next creation of the software device with the
// armed error;
// "Direct3D11CaptureFrame.SystemRelativeTime" makes the next frame taken stale,
// stamped one second before it was taken; the other members throw as usual.
// Threads: the objects belong to the thread that made them, as every object of
// the stand-in; a free-threaded pool is polled there. The trap: the pool only
// takes frames when asked, so a caller that waits must keep calling
// TryGetNextFrame while the clock moves.
#pragma once

#include "yat/platform/win32/ole.hpp"
#include "yat/platform/xaml/foundation.hpp"

// Direct3D 11, as plain abstract classes over IUnknown (ole.hpp): only the
// calls that read a captured frame back.
using UINT = std::uint32_t;
enum D3D_DRIVER_TYPE : int { D3D_DRIVER_TYPE_UNKNOWN = 0, D3D_DRIVER_TYPE_HARDWARE = 1, D3D_DRIVER_TYPE_WARP = 5 };
enum D3D_FEATURE_LEVEL : int { D3D_FEATURE_LEVEL_11_0 = 0xb000 };
enum DXGI_FORMAT : UINT { DXGI_FORMAT_UNKNOWN = 0, DXGI_FORMAT_B8G8R8A8_UNORM = 87 };
enum D3D11_USAGE : int { D3D11_USAGE_DEFAULT = 0, D3D11_USAGE_STAGING = 3 };
enum D3D11_MAP : int { D3D11_MAP_READ = 1 };
inline constexpr UINT D3D11_CREATE_DEVICE_BGRA_SUPPORT = 0x20;
inline constexpr UINT D3D11_SDK_VERSION = 7;
inline constexpr UINT D3D11_CPU_ACCESS_READ = 0x20000;
inline constexpr HRESULT DXGI_ERROR_UNSUPPORTED = static_cast<HRESULT>(0x887A0004);

struct DXGI_SAMPLE_DESC {
    UINT Count;
    UINT Quality;
};
struct D3D11_TEXTURE2D_DESC {
    UINT Width;
    UINT Height;
    UINT MipLevels;
    UINT ArraySize;
    DXGI_FORMAT Format;
    DXGI_SAMPLE_DESC SampleDesc;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};
struct D3D11_BOX {
    UINT left, top, front, right, bottom, back;
};
struct D3D11_MAPPED_SUBRESOURCE {
    void* pData;
    UINT RowPitch;
    UINT DepthPitch;
};

inline constexpr GUID IID_ID3D11Device{0xdb6f6ddb, 0xac77, 0x4e88, {0x82, 0x53, 0x81, 0x9d, 0xf9, 0xbb, 0xf1, 0x40}};
inline constexpr GUID IID_ID3D11Texture2D{0x6f15aaf2, 0xd208, 0x4e89, {0x9a, 0xb4, 0x48, 0x95, 0x35, 0xd3, 0x4f, 0x9c}};
inline constexpr GUID IID_IDXGIDevice{0x54ec77fa, 0x1377, 0x44e6, {0x8c, 0x32, 0x88, 0xfd, 0x5f, 0x44, 0xc8, 0x4c}};

struct ID3D11Resource : IUnknown {
protected:
    ~ID3D11Resource() = default;
};
struct ID3D11Texture2D : ID3D11Resource {
    virtual void GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;

protected:
    ~ID3D11Texture2D() = default;
};
struct ID3D11DeviceContext : IUnknown {
    // Copies `box` of the source (all of it when null) to (x, y) of the destination, clipped to both.
    virtual void CopySubresourceRegion(ID3D11Resource* destination, UINT destination_index, UINT x, UINT y, UINT z,
                                       ID3D11Resource* source, UINT source_index, const D3D11_BOX* box) = 0;
    // Only staging textures made for CPU reads map, once at a time.
    virtual HRESULT Map(ID3D11Resource* resource, UINT index, D3D11_MAP type, UINT flags,
                        D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
    virtual void Unmap(ID3D11Resource* resource, UINT index) = 0;

protected:
    ~ID3D11DeviceContext() = default;
};
struct ID3D11Device : IUnknown {
    // 32-bit B8G8R8A8 textures of one level; E_INVALIDARG for anything else.
    virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const void* initial,
                                    ID3D11Texture2D** texture) = 0;
    virtual void GetImmediateContext(ID3D11DeviceContext** context) = 0;

protected:
    ~ID3D11Device() = default;
};
// The same device, as the runtime's interop takes it.
struct IDXGIDevice : IUnknown {
protected:
    ~IDXGIDevice() = default;
};

extern "C" {
HRESULT D3D11CreateDevice(void* adapter, D3D_DRIVER_TYPE driver, HMODULE software, UINT flags,
                          const D3D_FEATURE_LEVEL* levels, UINT level_count, UINT sdk_version, ID3D11Device** device,
                          D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context);
}

namespace xaml::Windows::Graphics {
struct SizeInt32 {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    friend bool operator==(const SizeInt32&, const SizeInt32&) = default;
};
}  // namespace xaml::Windows::Graphics

namespace xaml::Windows::Graphics::DirectX {
enum class DirectXPixelFormat : std::int32_t { Unknown = 0, B8G8R8A8UIntNormalized = 87 };
}

namespace xaml::Windows::Graphics::DirectX::Direct3D11 {
class IDirect3DDevice : public IInspectable {
    YAT_XAML_HANDLE(IDirect3DDevice, IInspectable)
};
class IDirect3DSurface : public IInspectable {
    YAT_XAML_HANDLE(IDirect3DSurface, IInspectable)
};
// The interop both ways: the runtime's device over a Direct3D device, and the
// Direct3D object behind a runtime device (IID_ID3D11Device, IID_IDXGIDevice)
// or surface (IID_ID3D11Texture2D), with a reference for the caller.
HRESULT CreateDirect3D11DeviceFromDXGIDevice(IDXGIDevice* dxgi, IDirect3DDevice* device);
HRESULT GetDXGIInterfaceFromObject(const IInspectable& object, const GUID& iid, void** out);
}  // namespace xaml::Windows::Graphics::DirectX::Direct3D11

namespace xaml::Windows::Graphics::Capture {

class GraphicsCaptureItem : public IInspectable {
    YAT_XAML_HANDLE(GraphicsCaptureItem, IInspectable)
    // The interop's CreateForWindow: E_INVALIDARG for a handle that is no top-level window.
    static GraphicsCaptureItem CreateForWindow(HWND window);
    // The window's picture's size now: its client's width, the strip and the client's height.
    SizeInt32 Size() const;
};

class Direct3D11CaptureFrame : public IInspectable {
    YAT_XAML_HANDLE(Direct3D11CaptureFrame, IInspectable)
    DirectX::Direct3D11::IDirect3DSurface Surface() const;
    Foundation::TimeSpan SystemRelativeTime() const;
    SizeInt32 ContentSize() const;
    // Gives the frame's buffer back to its pool; the surface's texture stays readable.
    void Close() const;
};

class GraphicsCaptureSession : public IInspectable {
    YAT_XAML_HANDLE(GraphicsCaptureSession, IInspectable)
    static bool IsSupported();
    void StartCapture() const;
    bool IsCursorCaptureEnabled() const;
    void IsCursorCaptureEnabled(bool value) const;
    bool IsBorderRequired() const;
    void IsBorderRequired(bool value) const;
    void Close() const;
};

class Direct3D11CaptureFramePool : public IInspectable {
    YAT_XAML_HANDLE(Direct3D11CaptureFramePool, IInspectable)
    // E_INVALIDARG for a format other than B8G8R8A8, no buffer or an empty size.
    static Direct3D11CaptureFramePool CreateFreeThreaded(const DirectX::Direct3D11::IDirect3DDevice& device,
                                                         DirectX::DirectXPixelFormat format,
                                                         std::int32_t buffers, const SizeInt32& size);
    // One session per pool: a second throws E_ILLEGAL_METHOD_CALL.
    GraphicsCaptureSession CreateCaptureSession(const GraphicsCaptureItem& item) const;
    // The oldest frame taken and not handed out, or null.
    Direct3D11CaptureFrame TryGetNextFrame() const;
    void Close() const;
};

}  // namespace xaml::Windows::Graphics::Capture
