// Graphics capture over the window layer's `capture_window`: capture items,
// frame pools, sessions and frames.
#include <algorithm>
#include <cstring>
#include <deque>

#include "capture/direct3d.hpp"
#include "model/properties.hpp"
#include "yat/platform/win32/messages.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/windows.hpp"

namespace xaml::Windows::Graphics::Capture {

using impl::NodePtr;

namespace {
// A closed pool or session refuses its calls, as the runtime's closed objects do.
constexpr HRESULT RO_E_CLOSED = static_cast<HRESULT>(0x80000013);
// A frame is taken at most once a frame tick.
constexpr ULONGLONG kFrameInterval = 16;

// Holds just the handle and does not own the window, which may be destroyed while the item lives;
// Size and the pool look at the window afresh on each call.
struct ItemData {
    HWND window = nullptr;
};

// The window stays null until CreateCaptureSession sets it. Frames waiting in taken and frames
// counted in out share one limit, buffers. Copying is deleted because the destructor releases the
// device reference, and a copy would release it twice.
struct PoolData {
    ID3D11Device* device = nullptr;  // one reference
    std::int32_t buffers = 0;
    SizeInt32 size;
    HWND window = nullptr;
    bool session_made = false;
    bool started = false;
    bool closed = false;
    // Empty until a first frame succeeds, so the first request need not wait for the interval.
    std::optional<ULONGLONG> last_taken;
    std::int32_t out = 0;  // frames handed out and not closed
    std::deque<NodePtr> taken;
    PoolData() = default;
    PoolData(const PoolData&) = delete;
    PoolData& operator=(const PoolData&) = delete;
    ~PoolData() {
        if (device) device->Release();
    }
};

// The session does not keep its pool alive. Once the pool is gone, StartCapture refuses as if it
// were closed, and Close has nothing left to stop.
struct SessionData {
    std::weak_ptr<impl::Node> pool;
    bool cursor = true;
    bool border = true;
    bool closed = false;
};

// The frame holds its own surface, so its picture stays readable after the pool is closed or gone.
// The weak pool serves only to give the buffer back in Close.
struct FrameData {
    DirectX::Direct3D11::IDirect3DSurface surface{nullptr};
    Foundation::TimeSpan time{};
    SizeInt32 content;
    std::weak_ptr<impl::Node> pool;
    bool closed = false;
};

// The performance counter in 100 ns units, as the runtime stamps frames.
std::int64_t system_relative_now() {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart < 1) return 0;
    // The product is formed in 128 bits because 64 would overflow: at a 10 MHz counter that
    // happens after about 25 hours. At that rate a count of 30,000,000 is 3 seconds, which is
    // 30,000,000 units of 100 ns.
    return static_cast<std::int64_t>(static_cast<__int128>(count.QuadPart) * 10'000'000 / frequency.QuadPart);
}

// Whether the armed switch of `member` was taken: the call then behaves otherwise, it does not throw.
bool switched(std::string_view member) {
    try {
        impl::take_fault(member);
        return false;
    } catch (const hresult_error&) {
        return true;
    }
}

// The window's picture now, as a frame of the pool's size.
NodePtr take_frame(const NodePtr& pool_node, PoolData& pool) {
    auto shot = yat::platform::win32::capture_window(pool.window);
    // With no picture there is no frame and no error; TryGetNextFrame then leaves last_taken
    // alone, so the next call may try again at once.
    if (!shot) return nullptr;
    D3D11_TEXTURE2D_DESC desc{static_cast<UINT>(pool.size.Width),
                              static_cast<UINT>(pool.size.Height),
                              1,
                              1,
                              DXGI_FORMAT_B8G8R8A8_UNORM,
                              {1, 0},
                              D3D11_USAGE_DEFAULT,
                              0,
                              0,
                              0};
    ID3D11Texture2D* made = nullptr;
    if (pool.device->CreateTexture2D(&desc, nullptr, &made) != S_OK) return nullptr;
    auto& texture = impl::texture_of(made);
    // Words 0xAARRGGBB in memory are the bytes B, G, R, A.
    int rows = std::min<int>(shot->height, pool.size.Height), columns = std::min<int>(shot->width, pool.size.Width);
    // Copied row by row because the texture's rows are padded to its pitch in bytes while the
    // picture's rows are packed words. Only the overlap is copied: a 300 by 200 window in a 200 by
    // 300 pool fills 200 rows of 200 pixels, and the other 100 rows keep the zeros the texture was
    // made with.
    for (int y = 0; y < rows; ++y)
        std::memcpy(texture.bytes.data() + static_cast<std::size_t>(y) * texture.pitch,
                    shot->pixels.data() + static_cast<std::size_t>(y) * shot->width, static_cast<std::size_t>(columns) * 4);
    NodePtr frame = impl::make_node(Direct3D11CaptureFrame::class_info());
    auto& data = impl::state_of<FrameData>(*frame);
    data.surface = impl::make_surface(&texture);
    // make_surface took a reference of its own, so dropping the one from creation leaves the
    // surface as the texture's owner.
    made->Release();
    std::int64_t now = system_relative_now();
    if (switched("Direct3D11CaptureFrame.SystemRelativeTime")) now -= 10'000'000;  // stale: a second old
    data.time = Foundation::TimeSpan(now);
    // The window's full size, not the copied part, so a caller can compare it with the surface and
    // see that the window no longer fits the pool.
    data.content = {shot->width, shot->height};
    data.pool = pool_node;
    return frame;
}

// The gate for calls that need a live pool. Close reads the state directly instead, so closing
// twice does not throw.
PoolData& open_pool(const impl::Node& node) {
    auto& pool = impl::state_of<PoolData>(const_cast<impl::Node&>(node));
    if (pool.closed) throw hresult_error(RO_E_CLOSED);
    return pool;
}
}  // namespace

YAT_XAML_CLASS_RECORD(GraphicsCaptureItem, IInspectable, "GraphicsCaptureItem")
YAT_XAML_CLASS_RECORD(Direct3D11CaptureFrame, IInspectable, "Direct3D11CaptureFrame")
YAT_XAML_CLASS_RECORD(GraphicsCaptureSession, IInspectable, "GraphicsCaptureSession")
YAT_XAML_CLASS_RECORD(Direct3D11CaptureFramePool, IInspectable, "Direct3D11CaptureFramePool")

GraphicsCaptureItem GraphicsCaptureItem::CreateForWindow(HWND window) {
    impl::take_fault("GraphicsCaptureItem.CreateForWindow");
    if (!IsWindow(window) || GetParent(window) != nullptr) throw hresult_error(E_INVALIDARG);
    NodePtr node = impl::make_node(class_info());
    impl::state_of<ItemData>(*node).window = window;
    return impl::as_handle<GraphicsCaptureItem>(node);
}

SizeInt32 GraphicsCaptureItem::Size() const {
    // The size comes from a whole capture of the window, so it is current but not cheap to ask for
    // in a loop. A failed capture gives 0 by 0.
    auto shot = yat::platform::win32::capture_window(impl::state_of<ItemData>(impl::self(*this)).window);
    return shot ? SizeInt32{shot->width, shot->height} : SizeInt32{};
}

DirectX::Direct3D11::IDirect3DSurface Direct3D11CaptureFrame::Surface() const {
    return impl::state_of<FrameData>(impl::self(*this)).surface;
}
Foundation::TimeSpan Direct3D11CaptureFrame::SystemRelativeTime() const {
    return impl::state_of<FrameData>(impl::self(*this)).time;
}
SizeInt32 Direct3D11CaptureFrame::ContentSize() const { return impl::state_of<FrameData>(impl::self(*this)).content; }
// Until it is closed, a handed-out frame uses up one of the pool's buffers. The flag makes sure a
// second Close does not lower the count again, and a pool that is already gone is skipped.
void Direct3D11CaptureFrame::Close() const {
    auto& frame = impl::state_of<FrameData>(impl::self(*this));
    if (frame.closed) return;
    frame.closed = true;
    if (NodePtr pool = frame.pool.lock()) --impl::state_of<PoolData>(*pool).out;
}

bool GraphicsCaptureSession::IsSupported() { return !switched("GraphicsCaptureSession.IsSupported"); }

namespace {
SessionData& open_session(const impl::Node& node) {
    auto& session = impl::state_of<SessionData>(const_cast<impl::Node&>(node));
    if (session.closed) throw hresult_error(RO_E_CLOSED);
    return session;
}
}  // namespace

// Only sets the flag; pictures are taken later, inside TryGetNextFrame. A closed session, a
// vanished pool and a closed pool give the closed error, while a second start gives an illegal
// call.
void GraphicsCaptureSession::StartCapture() const {
    impl::Node& me = impl::self(*this);
    impl::take_fault("GraphicsCaptureSession.StartCapture");
    NodePtr pool = open_session(me).pool.lock();
    if (!pool) throw hresult_error(RO_E_CLOSED);
    auto& data = open_pool(*pool);
    if (data.started) throw hresult_error(E_ILLEGAL_METHOD_CALL);
    data.started = true;
}
bool GraphicsCaptureSession::IsCursorCaptureEnabled() const { return open_session(impl::self(*this)).cursor; }
void GraphicsCaptureSession::IsCursorCaptureEnabled(bool value) const {
    impl::take_fault("GraphicsCaptureSession.IsCursorCaptureEnabled");
    open_session(impl::self(*this)).cursor = value;
}
bool GraphicsCaptureSession::IsBorderRequired() const { return open_session(impl::self(*this)).border; }
void GraphicsCaptureSession::IsBorderRequired(bool value) const {
    impl::take_fault("GraphicsCaptureSession.IsBorderRequired");
    open_session(impl::self(*this)).border = value;
}
void GraphicsCaptureSession::Close() const {
    auto& session = impl::state_of<SessionData>(impl::self(*this));
    if (session.closed) return;
    session.closed = true;
    // Stops new pictures but leaves the pool open, so its remaining frames can still be closed
    // normally.
    if (NodePtr pool = session.pool.lock()) impl::state_of<PoolData>(*pool).started = false;
}

Direct3D11CaptureFramePool Direct3D11CaptureFramePool::CreateFreeThreaded(
    const DirectX::Direct3D11::IDirect3DDevice& device, DirectX::DirectXPixelFormat format, std::int32_t buffers,
    const SizeInt32& size) {
    impl::take_fault("Direct3D11CaptureFramePool.CreateFreeThreaded");
    // Sizes below 1 are refused here because take_frame casts them to unsigned, where a negative
    // one would turn huge. The format is the one that the software device can create.
    if (!device || format != DirectX::DirectXPixelFormat::B8G8R8A8UIntNormalized || buffers < 1 || size.Width < 1 ||
        size.Height < 1)
        throw hresult_error(E_INVALIDARG);
    NodePtr node = impl::make_node(class_info());
    auto& pool = impl::state_of<PoolData>(*node);
    pool.device = impl::device_of(device);
    // device_of lends its pointer without counting, so the pool adds the reference that its
    // destructor releases.
    pool.device->AddRef();
    pool.buffers = buffers;
    pool.size = size;
    return impl::as_handle<Direct3D11CaptureFramePool>(node);
}

GraphicsCaptureSession Direct3D11CaptureFramePool::CreateCaptureSession(const GraphicsCaptureItem& item) const {
    impl::Node& me = impl::self(*this);
    impl::take_fault("Direct3D11CaptureFramePool.CreateCaptureSession");
    auto& pool = open_pool(me);
    if (!item) throw hresult_error(E_INVALIDARG);
    if (pool.session_made) throw hresult_error(E_ILLEGAL_METHOD_CALL);
    // Nothing sets this back, so a pool serves one session in its lifetime, even after that
    // session is closed.
    pool.session_made = true;
    pool.window = impl::state_of<ItemData>(impl::self(item)).window;
    NodePtr node = impl::make_node(GraphicsCaptureSession::class_info());
    impl::state_of<SessionData>(*node).pool = me.me;
    return impl::as_handle<GraphicsCaptureSession>(node);
}

// Pictures are taken on demand during this call, with no thread behind it. A null result is
// ordinary: not started, too early, window hidden or minimised, no free buffer, or a failed
// capture.
Direct3D11CaptureFrame Direct3D11CaptureFramePool::TryGetNextFrame() const {
    impl::Node& me = impl::self(*this);
    impl::take_fault("Direct3D11CaptureFramePool.TryGetNextFrame");
    auto& pool = open_pool(me);
    ULONGLONG now = GetTickCount64();
    // After a frame at tick 1000, a call at 1010 takes no new one, while a call at 1016 does.
    bool due = !pool.last_taken || now - *pool.last_taken >= kFrameInterval;
    bool shown = IsWindow(pool.window) && IsWindowVisible(pool.window) && !IsIconic(pool.window);
    if (pool.started && due && shown && pool.out + static_cast<std::int32_t>(pool.taken.size()) < pool.buffers)
        if (NodePtr frame = take_frame(me.me.lock(), pool)) {
            pool.taken.push_back(frame);
            pool.last_taken = now;
        }
    if (pool.taken.empty()) return nullptr;
    NodePtr frame = pool.taken.front();
    pool.taken.pop_front();
    // The frame moves from taken to out, so the sum checked against buffers is unchanged. With 2
    // buffers and two frames still open, no third is taken until one is closed.
    ++pool.out;
    return impl::as_handle<Direct3D11CaptureFrame>(frame);
}

void Direct3D11CaptureFramePool::Close() const {
    auto& pool = impl::state_of<PoolData>(impl::self(*this));
    pool.closed = true;
    pool.started = false;
    // Frames still waiting are dropped. The out count is left alone because frames already handed
    // out lower it in their own Close.
    pool.taken.clear();
}

}  // namespace xaml::Windows::Graphics::Capture
