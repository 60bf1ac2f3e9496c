// Capturing a window as the compositor shows it: graphics capture over one
// Direct3D 11 device, a fresh frame read back through a staging texture.
#include <algorithm>
#include <memory>

#include "capture/capture_steps.hpp"
#include "host/diagnostics.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/capture.hpp"

namespace yat::xaml {

namespace {

namespace capture = ::xaml::Windows::Graphics::Capture;
namespace d3d = ::xaml::Windows::Graphics::DirectX::Direct3D11;

// Gives back one COM reference; unique_ptr does not call it for null, so a `Counted` may be empty.
struct Release {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using Counted = std::unique_ptr<T, Release>;

// Only negative results are failures; success codes other than S_OK pass.
void raise_failure(HRESULT result) {
    if (result < 0) throw ::xaml::hresult_error(result);
}

// One device for the process; a failed creation is tried again by the next capture.
ID3D11Device* capture_device() {
    // The static keeps the creation reference for the life of the process, so callers borrow the
    // pointer and must not wrap it in `Counted`.
    static ID3D11Device* device = nullptr;
    if (device != nullptr) return device;
    // Hardware first, then WARP, the software rasteriser, for machines without a usable GPU.
    for (D3D_DRIVER_TYPE driver : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}) {
        ID3D11Device* made = nullptr;
        if (D3D11CreateDevice(nullptr, driver, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0, D3D11_SDK_VERSION,
                              &made, nullptr, nullptr) == S_OK &&
            made != nullptr) {
            device = made;
            break;
        }
    }
    return device;
}

// The query adds a reference that `held` drops on return or on a throw; the check runs first, so a
// failed query leaves nothing to release.
d3d::IDirect3DDevice runtime_device(ID3D11Device* device) {
    IDXGIDevice* dxgi = nullptr;
    raise_failure(device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgi)));
    Counted<IDXGIDevice> held(dxgi);
    d3d::IDirect3DDevice wrapped{nullptr};
    raise_failure(d3d::CreateDirect3D11DeviceFromDXGIDevice(dxgi, &wrapped));
    return wrapped;
}

// The first frame taken no earlier than 1 ms before `start`; older ones are
// counted and dropped. Null when `limit_ms` passes first.
capture::Direct3D11CaptureFrame wait_for_fresh_frame(const capture::Direct3D11CaptureFramePool& pool,
                                                     std::int64_t start, ULONGLONG limit_ms, int& stale) {
    ULONGLONG began = GetTickCount64();
    capture::Direct3D11CaptureFrame frame = pool.TryGetNextFrame();
    for (;;) {
        if (frame) {
            // Both times are in 100 ns units, so 10'000 is 1 ms: with a start of 5,000,000, a
            // frame at 4,990,000 is taken and one at 4,989,999 is dropped.
            if (frame.SystemRelativeTime().count() + 10'000 >= start) return frame;
            ++stale;
            // Closing hands the buffer back to the pool, which has only two; stale frames kept
            // open would stop new ones from arriving.
            frame.Close();
        }
        // Checked after the frame, so at least one attempt is made whatever the limit.
        if (GetTickCount64() - began >= limit_ms) return nullptr;
        pump_or_sleep();
        frame = pool.TryGetNextFrame();
    }
}

// The captured texture cannot be read by the CPU directly, so the visible part is copied into a
// staging texture, mapped, and encoded from the mapped memory.
std::int32_t save_frame(ID3D11Device* device, const capture::Direct3D11CaptureFrame& frame, const char* path) {
    ID3D11Texture2D* texture = nullptr;
    raise_failure(
        d3d::GetDXGIInterfaceFromObject(frame.Surface(), IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture)));
    Counted<ID3D11Texture2D> source(texture);
    D3D11_TEXTURE2D_DESC desc{};
    source->GetDesc(&desc);
    // A window grown since the pool was made shows more than the texture holds.
    auto content = frame.ContentSize();
    // Negative sizes become 0 before the unsigned cast, which would otherwise turn them into huge
    // values. Content 1200 wide in a texture 1000 wide is cut to 1000.
    UINT width = std::min<UINT>(static_cast<UINT>(std::max(content.Width, 0)), desc.Width);
    UINT height = std::min<UINT>(static_cast<UINT>(std::max(content.Height, 0)), desc.Height);
    if (width == 0 || height == 0) return capture_empty;

    // Starting from the source's description keeps the format the same, which the region copy
    // relies on.
    D3D11_TEXTURE2D_DESC staging_desc = desc;
    staging_desc.Width = width;
    staging_desc.Height = height;
    staging_desc.MipLevels = 1;
    staging_desc.ArraySize = 1;
    staging_desc.Usage = D3D11_USAGE_STAGING;
    // A staging texture may not be bound to the pipeline, so the flags copied from the source have
    // to be cleared or creation fails.
    staging_desc.BindFlags = 0;
    staging_desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    staging_desc.MiscFlags = 0;
    ID3D11Texture2D* made = nullptr;
    raise_failure(device->CreateTexture2D(&staging_desc, nullptr, &made));
    Counted<ID3D11Texture2D> staging(made);
    ID3D11DeviceContext* context_pointer = nullptr;
    device->GetImmediateContext(&context_pointer);
    Counted<ID3D11DeviceContext> context(context_pointer);
    // Right, bottom and back are exclusive, so a depth of 0 to 1 is the single slice of a 2D
    // texture.
    D3D11_BOX region{0, 0, 0, width, height, 1};
    context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, source.get(), 0, &region);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Without the do-not-wait flag this blocks until the GPU has finished the copy.
    raise_failure(context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    // RowPitch may exceed width * 4 because of row padding, so it is passed as the stride. The
    // pixels are valid only until Unmap, so the file is written first.
    std::int32_t status = save_capture_png(static_cast<int>(width), static_cast<int>(height),
                                           static_cast<int>(mapped.RowPitch),
                                           static_cast<const std::uint8_t*>(mapped.pData), path);
    context->Unmap(staging.get(), 0);
    return status;
}

}  // namespace

std::int32_t capture_with_graphics_capture(HWND window, const char* path) {
    if (window == nullptr || !IsWindow(window) || IsIconic(window)) return capture_no_window;
    if (!capture::GraphicsCaptureSession::IsSupported()) return capture_unsupported;
    ID3D11Device* device = capture_device();
    if (device == nullptr) return capture_no_device;
    d3d::IDirect3DDevice wrapped = runtime_device(device);
    auto item = capture::GraphicsCaptureItem::CreateForWindow(window);
    // The time returned is from before the wait, so frames composed during the wait count as
    // fresh. Capture starts only afterwards.
    std::int64_t start = pump_until_presented();
    auto pool = capture::Direct3D11CaptureFramePool::CreateFreeThreaded(
        wrapped, ::xaml::Windows::Graphics::DirectX::DirectXPixelFormat::B8G8R8A8UIntNormalized, 2, item.Size());
    auto session = pool.CreateCaptureSession(item);
    // Settings a system may not offer: the capture goes on without them.
    try {
        session.IsCursorCaptureEnabled(false);
    } catch (const ::xaml::hresult_error&) {
    }
    try {
        session.IsBorderRequired(false);
    } catch (const ::xaml::hresult_error&) {
    }
    session.StartCapture();
    int stale = 0;
    // This limit is in milliseconds, 10 s, unlike the 100 ns units of `start`.
    capture::Direct3D11CaptureFrame frame = wait_for_fresh_frame(pool, start, 10'000, stale);
    if (stale > 0) diagnostic("discarded %d stale capture frame%s", stale, stale == 1 ? "" : "s");
    // Stays in place when no frame came; otherwise `save_frame` replaces it.
    std::int32_t status = capture_no_fresh_frame;
    if (frame) {
        try {
            status = save_frame(device, frame, path);
        } catch (...) {
            // The frame, session and pool are closed on this path as well, before the error goes
            // on to `capture_window`.
            frame.Close();
            session.Close();
            pool.Close();
            throw;
        }
        frame.Close();
    }
    session.Close();
    pool.Close();
    if (status == capture_no_fresh_frame) diagnostic("window capture delivered no frame within 10 s");
    return status;
}

}  // namespace yat::xaml
