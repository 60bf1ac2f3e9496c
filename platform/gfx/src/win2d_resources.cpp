// The drawing library's device, its pictures and its faults.
#include <cairo.h>

#include <utility>

#include "cairo_draw.hpp"
#include "yat/platform/gfx/win2d.hpp"

namespace yat::platform::gfx::win2d {

namespace {

// Orders for failures to come, shared by the whole process. A setter in the faults namespace
// leaves an order here and the code it concerns takes it with std::exchange, so each order works
// once. The resting values mean nothing is ordered; targets_made is a running count instead and is
// not reset here.
struct Faults {
    bool fail_load = false;
    bool lose_device = false;
    // -1 stands for no override, which leaves 0 free as a size that can be forced.
    int resize_w = -1, resize_h = -1;
    HRESULT fail_target = 0;
    std::uint64_t targets_made = 0;
};
Faults& faults_now() {
    static Faults f;
    return f;
}

}  // namespace

void ensure_win2d() {
    // Reading the flag also clears it, so one call throws and the next succeeds.
    if (std::exchange(faults_now().fail_load, false))
        throw Win2DError(E_MODULE_NOT_FOUND, "The specified module could not be found.");
}

std::shared_ptr<CanvasDevice> CanvasDevice::GetSharedDevice() {
    ensure_win2d();
    static std::shared_ptr<CanvasDevice> shared;
    // The || stops early when there is no device yet, so a loss ordered before the first one is
    // made stays pending until the following call. A replaced device lives on for as long as older
    // pictures hold it.
    if (!shared || std::exchange(faults_now().lose_device, false)) shared = std::make_shared<CanvasDevice>();
    return shared;
}

CanvasRenderTarget::CanvasRenderTarget(std::shared_ptr<CanvasDevice> device, int width, int height, float dpi)
    : CanvasImage(std::move(device)), dpi_(dpi) {
    Faults& f = faults_now();
    // The code is cleared before the throw. A size override pending at the same moment is not
    // touched and waits for the next target.
    if (HRESULT code = std::exchange(f.fail_target, 0); code != 0)
        throw Win2DError(code, "The render target could not be created.");
    // Only the width tells whether an override is pending, but both values are spent together. The
    // forced size still goes through the range check below: 40000 by 10 ends in E_INVALIDARG.
    if (f.resize_w >= 0) {
        width = std::exchange(f.resize_w, -1);
        height = std::exchange(f.resize_h, -1);
    }
    // Beyond cairo's largest image nothing can be drawn: the device would refuse it too.
    if (width < 0 || height < 0 || width > 32767 || height > 32767)
        throw Win2DError(E_INVALIDARG, "The render target size is not supported.");
    surface_ = Surface(width, height);
    // Reached only once the surface exists, so refused targets are not counted.
    ++f.targets_made;
}

CanvasRenderTarget::~CanvasRenderTarget() {
    if (wrapped_ != nullptr) cairo_surface_destroy(wrapped_);
}

std::unique_ptr<CanvasDrawingSession> CanvasRenderTarget::CreateDrawingSession() {
    std::unique_ptr<CanvasDrawingSession> session = session_on(surface_);
    // session_on makes its session without a device, so the target's own is filled in here.
    session->device_ = Device();
    return session;
}

std::vector<std::uint8_t> CanvasRenderTarget::GetPixelBytes() const {
    // A pixel word 0xAARRGGBB is blue, green, red, alpha in memory order on
    // this little-endian machine; spelt out so the order does not depend on it.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(surface_.pixels().size() * 4);
    for (std::uint32_t p : surface_.pixels()) {
        // The cast keeps the low eight bits: 0x80FF4020 is pushed as 20, 40, FF, 80.
        bytes.push_back(static_cast<std::uint8_t>(p));
        bytes.push_back(static_cast<std::uint8_t>(p >> 8));
        bytes.push_back(static_cast<std::uint8_t>(p >> 16));
        bytes.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    return bytes;
}

// The cairo wrapper is made on first use and kept, hence the const_cast in a const method. The
// caller borrows the pointer; the destructor releases it.
cairo_surface_t* CanvasRenderTarget::cairo_picture() const {
    if (wrapped_ == nullptr) {
        auto* self = const_cast<CanvasRenderTarget*>(this);
        self->wrapped_ = wrap_surface(self->surface_);
    }
    // The pixels may have been drawn since the last use.
    cairo_surface_mark_dirty(wrapped_);
    return wrapped_;
}

CanvasBitmap::CanvasBitmap(std::shared_ptr<CanvasDevice> device, Surface pixels)
    : CanvasImage(std::move(device)), pixels_(std::move(pixels)) {}

CanvasBitmap::~CanvasBitmap() {
    if (wrapped_ != nullptr) cairo_surface_destroy(wrapped_);
}

cairo_surface_t* CanvasBitmap::cairo_picture() const {
    if (wrapped_ == nullptr) {
        auto* self = const_cast<CanvasBitmap*>(this);
        self->wrapped_ = wrap_surface(self->pixels_);
    }
    return wrapped_;
}

CanvasCommandList::CanvasCommandList(std::shared_ptr<CanvasDevice> device)
    : CanvasImage(std::move(device)), recording_(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr)) {}

CanvasCommandList::~CanvasCommandList() { cairo_surface_destroy(recording_); }

std::unique_ptr<CanvasDrawingSession> CanvasCommandList::CreateDrawingSession() {
    // A recording without extents is unbounded, so it has no size to give. DrawShadow falls back
    // on these zeros for a target that is not an image, and then returns without drawing.
    return std::unique_ptr<CanvasDrawingSession>(new CanvasDrawingSession(Device(), recording_, 0, 0));
}

std::unique_ptr<CanvasDrawingSession> session_on(Surface& surface) {
    cairo_surface_t* target = wrap_surface(surface);
    auto* session = new CanvasDrawingSession(nullptr, target, surface.width(), surface.height());
    cairo_surface_destroy(target);  // the session holds its own reference
    return std::unique_ptr<CanvasDrawingSession>(session);
}

namespace faults {
void fail_library_load() { faults_now().fail_load = true; }
void lose_shared_device() { faults_now().lose_device = true; }
void resize_next_render_target(int width, int height) {
    faults_now().resize_w = width;
    faults_now().resize_h = height;
}
void fail_next_render_target(HRESULT code) { faults_now().fail_target = code; }
std::uint64_t render_targets_made() { return faults_now().targets_made; }
}  // namespace faults

}  // namespace yat::platform::gfx::win2d
