// Window capture through the frame pool, walked as the snapshot code walks it:
// device, capture item, a wait for a frame newer than the start, and the
// frame read back through a staging texture; and the statuses its fallbacks
// take when a step fails.
#include <cstring>

#include "xaml_fixture.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/power.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/capture.hpp"

namespace xaml_tests {
namespace {

namespace wgc = ::xaml::Windows::Graphics::Capture;
namespace d3d = ::xaml::Windows::Graphics::DirectX::Direct3D11;
using ::xaml::Windows::Graphics::SizeInt32;
using ::xaml::Windows::Graphics::DirectX::DirectXPixelFormat;

// The performance counter in units of 100 ns, the unit in which frames give their time. The
// product needs 128 bits: at 10 MHz a count of 10^12, some 28 hours, times 10^7 is 10^19, past the
// 64-bit signed limit.
std::int64_t counter_now() {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<std::int64_t>(static_cast<__int128>(count.QuadPart) * 10'000'000 / frequency.QuadPart);
}

// What one capture run yields. The pixels are filled in only when status is 0, and stale counts
// the frames thrown away for being older than the start.
struct Snapshot {
    int status = 0;
    int stale = 0;
    SizeInt32 content;
    D3D11_TEXTURE2D_DESC desc{};
    UINT pitch = 0;
    std::vector<std::uint8_t> bytes;  // the mapped rows, `pitch` apart
    // Rows are stepped by pitch, which can exceed width times 4. The bytes B, G, R, A read as a
    // little-endian word give 0xAARRGGBB, the form of the colours in the tests. Nothing checks the
    // range, so x and y must lie in the copied area.
    std::uint32_t at(int x, int y) const {
        std::uint32_t word;
        std::memcpy(&word, bytes.data() + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * 4, 4);
        return word;
    }
};

// Tries the hardware driver, then the software one, and returns null if neither works. The caller
// owns the device and must release it.
ID3D11Device* make_device() {
    ID3D11Device* device = nullptr;
    for (auto driver : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP})
        if (D3D11CreateDevice(nullptr, driver, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0, D3D11_SDK_VERSION,
                              &device, nullptr, nullptr) == S_OK)
            return device;
    return nullptr;
}

d3d::IDirect3DDevice runtime_device(ID3D11Device* device) {
    IDXGIDevice* dxgi = nullptr;
    EXPECT_EQ(device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgi)), S_OK);
    d3d::IDirect3DDevice made{nullptr};
    EXPECT_EQ(d3d::CreateDirect3D11DeviceFromDXGIDevice(dxgi, &made), S_OK);
    // Gives back only the reference that QueryInterface added. The caller's own reference to the
    // device is untouched.
    dxgi->Release();
    return made;
}

// The window capture path: 10 unsupported, 11 no device, 12 no fresh frame in
// 10 s, 13 an error raised, 2 an empty picture, else 0 and the pixels.
Snapshot snapshot(driver::Driver& d, HWND window) {
    Snapshot shot;
    if (!wgc::GraphicsCaptureSession::IsSupported()) {
        shot.status = 10;
        return shot;
    }
    ID3D11Device* device = make_device();
    if (!device) {
        shot.status = 11;
        return shot;
    }
    try {
        auto item = wgc::GraphicsCaptureItem::CreateForWindow(window);
        // Taken before the session starts, so that a frame's time can be compared with the moment
        // the capture was asked for.
        std::int64_t start = counter_now();
        auto pool = wgc::Direct3D11CaptureFramePool::CreateFreeThreaded(
            runtime_device(device), DirectXPixelFormat::B8G8R8A8UIntNormalized, 2, item.Size());
        auto session = pool.CreateCaptureSession(item);
        session.IsCursorCaptureEnabled(false);
        session.IsBorderRequired(false);
        session.StartCapture();
        ULONGLONG begin = GetTickCount64();
        auto frame = pool.TryGetNextFrame();
        // Polls until a fresh frame comes or 10'000 ms have passed. The frame is looked at before
        // the clock, so one that arrives on the last poll still counts. After a timeout the frame
        // is null, which leads to status 12.
        for (;;) {
            if (frame) {
                // The 10'000 units of 100 ns are 1 ms of slack: a frame up to that much older than
                // the start is still taken as fresh.
                if (frame.SystemRelativeTime().count() + 10'000 >= start) break;
                ++shot.stale;
                // Closing hands the buffer back to the pool, which has just two. Stale frames kept
                // open would use them up and no further frame could come.
                frame.Close();
                frame = nullptr;
            }
            if (GetTickCount64() - begin >= 10'000) break;
            d.advance(1);
            frame = pool.TryGetNextFrame();
        }
        if (!frame) {
            shot.status = 12;
        } else {
            ID3D11Texture2D* texture = nullptr;
            EXPECT_EQ(d3d::GetDXGIInterfaceFromObject(frame.Surface(), IID_ID3D11Texture2D,
                                                      reinterpret_cast<void**>(&texture)),
                      S_OK);
            texture->GetDesc(&shot.desc);
            shot.content = frame.ContentSize();
            // The content can be larger than the texture when the window has grown since the pool
            // was made, so only the part that both cover is copied.
            UINT width = std::min<UINT>(shot.content.Width, shot.desc.Width);
            UINT height = std::min<UINT>(shot.content.Height, shot.desc.Height);
            if (width == 0 || height == 0) {
                shot.status = 2;
            } else {
                // The frame's own texture cannot be mapped for reading, so the pixels go through a
                // staging copy that keeps its format and has the clipped size.
                D3D11_TEXTURE2D_DESC staging = shot.desc;
                staging.Width = width;
                staging.Height = height;
                staging.Usage = D3D11_USAGE_STAGING;
                staging.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
                ID3D11Texture2D* copy = nullptr;
                EXPECT_EQ(device->CreateTexture2D(&staging, nullptr, &copy), S_OK);
                ID3D11DeviceContext* context = nullptr;
                device->GetImmediateContext(&context);
                // Right, bottom and back are exclusive, so a depth of one slice runs from 0 to 1.
                D3D11_BOX box{0, 0, 0, width, height, 1};
                context->CopySubresourceRegion(copy, 0, 0, 0, 0, texture, 0, &box);
                D3D11_MAPPED_SUBRESOURCE mapped{};
                EXPECT_EQ(context->Map(copy, 0, D3D11_MAP_READ, 0, &mapped), S_OK);
                shot.pitch = mapped.RowPitch;
                auto* bytes = static_cast<std::uint8_t*>(mapped.pData);
                // The mapped memory is valid only until Unmap, so whole rows are copied out first,
                // padding included. That is why the pitch is kept with them.
                shot.bytes.assign(bytes, bytes + static_cast<std::size_t>(mapped.RowPitch) * height);
                context->Unmap(copy, 0);
                context->Release();
                copy->Release();
            }
            texture->Release();
            frame.Close();
        }
        session.Close();
        pool.Close();
    } catch (const hresult_error&) {
        // Covers an error raised by any step inside the try block, from making the item to closing
        // the pool.
        shot.status = 13;
    }
    // Reached after success, timeout and error alike, so the reference from make_device is
    // released once on each of these paths.
    device->Release();
    return shot;
}

// Spans 10 to 60 across and 10 to 30 down in the client, so the point (35, 20) that the tests
// probe is its middle.
shapes::Rectangle rose_rectangle() { return rectangle(0xFFFF3366, 10, 10, 50, 20); }

TEST(XamlCapture, AFrameIsTheWindowsPictureWithTheClientUnderItsStrip) {
    run([] {
        driver::Driver d(200, 100);
        d.root().Children().Append(rose_rectangle());
        d.frame();
        Snapshot shot = snapshot(d, d.window());
        ASSERT_EQ(shot.status, 0);
        EXPECT_EQ(shot.stale, 0);
        // The height is the client's 100 plus the 31 rows of the strip above it.
        EXPECT_EQ(shot.content, (SizeInt32{200, 131}));
        EXPECT_EQ(shot.desc.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
        EXPECT_EQ(shot.pitch, 1024u);  // 800 bytes of a row, laid out on 256
        // Where the client sits in the picture, as the snapshot's origin is worked out.
        RECT frame{};
        // The picture starts at the extended frame bounds, so the client's screen position less
        // their corner gives its place in the picture, here (0, 31).
        ASSERT_EQ(DwmGetWindowAttribute(d.window(), DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame), S_OK);
        POINT client{0, 0};
        ClientToScreen(d.window(), &client);
        POINT origin{client.x - frame.left, client.y - frame.top};
        EXPECT_EQ(origin.x, 0);
        EXPECT_EQ(origin.y, 31);
        EXPECT_EQ(shot.at(origin.x + 35, origin.y + 20), 0xFFFF3366u);
        EXPECT_EQ(shot.at(origin.x + 5, origin.y + 5), 0xFFF3F3F3u);
    });
}

TEST(XamlCapture, EachFailingStepGivesItsStatus) {
    struct Row {
        const char* armed;  // a member made to fail, or null
        bool hidden;
        int status;
    } rows[] = {
        {"GraphicsCaptureSession.IsSupported", false, 10},
        {"D3D11CreateDevice", false, 11},  // the software driver fails; there is no hardware one
        {nullptr, true, 12},               // a hidden window shows no frames
        {"GraphicsCaptureSession.StartCapture", false, 13},
        {"Direct3D11CaptureFramePool.TryGetNextFrame", false, 13},
    };
    // Each row gets its own run and driver, so a hidden window does not carry over into the next
    // case.
    for (const Row& row : rows)
        run([&] {
            driver::Driver d(200, 100);
            if (row.hidden) ShowWindow(d.window(), SW_HIDE);
            // Armed only after the driver is up, right before the snapshot that has to meet the
            // failure.
            if (row.armed) driver::fail_next(row.armed);
            ULONGLONG before = GetTickCount64();
            EXPECT_EQ(snapshot(d, d.window()).status, row.status) << (row.armed ? row.armed : "hidden");
            if (row.status == 12) {
                // The wait moves time on by 1 ms per poll, so it gives up at exactly the limit.
                EXPECT_EQ(GetTickCount64() - before, 10'000u);
            }
        });
}

TEST(XamlCapture, StaleFramesAreSkippedUntilAFreshOneComes) {
    run([] {
        driver::Driver d(200, 100);
        d.root().Children().Append(rose_rectangle());
        d.frame();
        // The first frame is stale, and the one after the next frame tick again.
        driver::fail_next("Direct3D11CaptureFrame.SystemRelativeTime");
        // Lets the handler arm the failure just once. Together with the arming above that makes
        // two stale frames, and the third is accepted. Arming on every tick would go on producing
        // stale frames until the wait ran out.
        bool rearmed = false;
        auto token = media::CompositionTarget::Rendering([&](auto&&...) {
            if (!std::exchange(rearmed, true)) driver::fail_next("Direct3D11CaptureFrame.SystemRelativeTime");
        });
        Snapshot shot = snapshot(d, d.window());
        // Passing the token back removes the handler, which refers to a local of this lambda and
        // must not be called after it ends.
        media::CompositionTarget::Rendering(token);
        EXPECT_EQ(shot.status, 0);
        EXPECT_EQ(shot.stale, 2);
        EXPECT_EQ(shot.at(35, 31 + 20), 0xFFFF3366u);
    });
}

TEST(XamlCapture, APoolHandsOutFramesAsItsBuffersAllowAndKeepsToItsSize) {
    run([] {
        driver::Driver d(200, 100);
        ID3D11Device* device = make_device();
        ASSERT_NE(device, nullptr);
        ID3D11Device* hardware = nullptr;
        EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                    &hardware, nullptr, nullptr),
                  DXGI_ERROR_UNSUPPORTED);
        auto item = wgc::GraphicsCaptureItem::CreateForWindow(d.window());
        // The island's window is refused as a capture item, where the top-level window is
        // accepted.
        EXPECT_THROW(wgc::GraphicsCaptureItem::CreateForWindow(d.island_window()), hresult_error);
        auto pool = wgc::Direct3D11CaptureFramePool::CreateFreeThreaded(
            runtime_device(device), DirectXPixelFormat::B8G8R8A8UIntNormalized, 1, item.Size());
        auto session = pool.CreateCaptureSession(item);
        // The pool already has a session, and a second one is refused.
        EXPECT_THROW(pool.CreateCaptureSession(item), hresult_error);
        EXPECT_FALSE(pool.TryGetNextFrame());  // not started
        session.StartCapture();
        auto first = pool.TryGetNextFrame();
        ASSERT_TRUE(first);
        // Time enough for new frames to fall due, so the null that follows is down to the buffer
        // still held by the first frame.
        d.advance(32);
        EXPECT_FALSE(pool.TryGetNextFrame());  // its one buffer is out
        first.Close();
        // Grown since the pool was made: the content is larger than the texture.
        SetWindowPos(d.window(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
        auto second = pool.TryGetNextFrame();
        ASSERT_TRUE(second);
        // The content size follows the grown window, while the texture checked below keeps the 200
        // by 131 that the pool was made with. A reader therefore has to clip to the smaller of the
        // two.
        EXPECT_GT(second.ContentSize().Width, 200);
        ID3D11Texture2D* texture = nullptr;
        ASSERT_EQ(d3d::GetDXGIInterfaceFromObject(second.Surface(), IID_ID3D11Texture2D,
                                                  reinterpret_cast<void**>(&texture)),
                  S_OK);
        D3D11_TEXTURE2D_DESC desc{};
        texture->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 200u);
        EXPECT_EQ(desc.Height, 131u);
        ID3D11DeviceContext* context = nullptr;
        device->GetImmediateContext(&context);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        EXPECT_EQ(context->Map(texture, 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);  // not a staging texture
        context->Release();
        texture->Release();
        second.Close();
        pool.Close();
        // A closed pool raises an error, unlike the null it gives when it merely has no frame.
        EXPECT_THROW(pool.TryGetNextFrame(), hresult_error);
        device->Release();
    });
}

TEST(XamlCapture, AWaitKeepsTheDisplayOnAndWakesItWithAZeroMove) {
    run([] {
        driver::Driver d(200, 100);
        auto target = rose_rectangle();
        d.root().Children().Append(target);
        d.frame();
        int moves = 0;
        target.PointerMoved([&](auto&&...) { ++moves; });
        // The call returns the state it replaces, so ES_CONTINUOUS alone means that nothing was
        // being required before.
        EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED), ES_CONTINUOUS);
        EXPECT_EQ(yat::platform::win32::thread_execution_state(), ES_DISPLAY_REQUIRED);
        EXPECT_EQ(SetThreadExecutionState(0x100), 0u);  // unknown flags: refused
        d.move_to(35, 20);
        // Moving the pointer onto the target may itself raise the event, so the count starts
        // afresh and holds only what the nudge causes.
        moves = 0;
        INPUT nudge{};
        nudge.type = INPUT_MOUSE;
        // A relative move whose distances stay at zero: the pointer does not change place, yet the
        // target must hear exactly one move.
        nudge.mi.dwFlags = MOUSEEVENTF_MOVE;
        EXPECT_EQ(SendInput(1, &nudge, sizeof nudge), 1u);
        // The injected input is queued, and pumping delivers it before the count is read.
        d.pump();
        EXPECT_EQ(moves, 1);
        EXPECT_EQ(DwmFlush(), S_OK);
    });
}

}  // namespace
}  // namespace xaml_tests
