// The drawing library the shim's canvases paint with, in the shape of Win2D,
// over the software renderer's cairo: a shared device, render targets and
// bitmaps of 32-bit premultiplied pixels, command lists that record drawing
// for effects, and a drawing session with transforms, clip layers, geometry
// fills and strokes, images, text, shadows and blend modes.
//
// Ownership: devices, targets, bitmaps and command lists are shared values; a
// session borrows its target and must be closed (or destroyed) before the
// target is read. UI thread only; nothing here locks.
//
// The one trap: a bitmap belongs to the device it was made on. When the shared
// device is lost (`lose_shared_device`, a test's fault), `GetSharedDevice`
// gives a new one, and whoever caches bitmaps must compare devices by identity
// and make them again.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "yat/platform/gfx/geometry.hpp"
#include "yat/platform/gfx/surface.hpp"
#include "yat/platform/win32_types.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace yat::platform::gfx {
class TextLayout;
}

namespace yat::platform::gfx::win2d {

// "Module not found": the library could not be loaded.
inline constexpr HRESULT E_MODULE_NOT_FOUND = static_cast<HRESULT>(0x8007007E);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);

// A failure of the drawing library: its HRESULT and message.
class Win2DError : public std::exception {
public:
    Win2DError(HRESULT code, std::string message) : code_(code), message_(std::move(message)) {}
    HRESULT code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    HRESULT code_;
    std::string message_;
};

// The library load: nothing to load here, but a test can make it fail.
void ensure_win2d();

class CanvasDevice {
public:
    // The process-wide device; a new one after `lose_shared_device`.
    static std::shared_ptr<CanvasDevice> GetSharedDevice();
};

// A picture on a device: what DrawImage draws.
class CanvasImage {
public:
    virtual ~CanvasImage() = default;
    const std::shared_ptr<CanvasDevice>& Device() const { return device_; }

protected:
    explicit CanvasImage(std::shared_ptr<CanvasDevice> device) : device_(std::move(device)) {}
    friend class CanvasDrawingSession;
    // A cairo surface of the picture, owned by the image.
    virtual cairo_surface_t* cairo_picture() const = 0;

private:
    std::shared_ptr<CanvasDevice> device_;
};

class CanvasDrawingSession;

// Pixels, one device-independent pixel each (96 DPI).
class CanvasRenderTarget final : public CanvasImage {
public:
    CanvasRenderTarget(std::shared_ptr<CanvasDevice> device, int width, int height, float dpi = 96);
    ~CanvasRenderTarget() override;
    std::unique_ptr<CanvasDrawingSession> CreateDrawingSession();
    int width() const { return surface_.width(); }
    int height() const { return surface_.height(); }
    float Dpi() const { return dpi_; }
    // Blue, green, red, alpha bytes, premultiplied, rows of width x 4 bytes.
    std::vector<std::uint8_t> GetPixelBytes() const;
    const Surface& surface() const { return surface_; }

private:
    cairo_surface_t* cairo_picture() const override;
    Surface surface_;
    float dpi_;
    cairo_surface_t* wrapped_ = nullptr;
};

class CanvasBitmap final : public CanvasImage {
public:
    CanvasBitmap(std::shared_ptr<CanvasDevice> device, Surface pixels);
    ~CanvasBitmap() override;
    int width() const { return pixels_.width(); }
    int height() const { return pixels_.height(); }

private:
    cairo_surface_t* cairo_picture() const override;
    Surface pixels_;
    cairo_surface_t* wrapped_ = nullptr;
};

// Drawing recorded for replay, unbounded, in the recording session's device space.
class CanvasCommandList final : public CanvasImage {
public:
    explicit CanvasCommandList(std::shared_ptr<CanvasDevice> device);
    ~CanvasCommandList() override;
    std::unique_ptr<CanvasDrawingSession> CreateDrawingSession();

private:
    cairo_surface_t* cairo_picture() const override { return recording_; }
    cairo_surface_t* recording_;
};

enum class CanvasCapStyle { flat, square, round };
enum class CanvasLineJoin { miter, bevel, round };
struct CanvasStrokeStyle {
    CanvasCapStyle start_cap = CanvasCapStyle::flat;
    CanvasCapStyle end_cap = CanvasCapStyle::flat;
    CanvasCapStyle dash_cap = CanvasCapStyle::flat;
    CanvasLineJoin line_join = CanvasLineJoin::miter;
    float miter_limit = 10;
    // In multiples of the stroke width, as Win2D takes them.
    std::vector<float> custom_dash_style;
    float dash_offset = 0;
};

// How a drawn image meets what is there: source-over, additive, erasing
// (destination-out), or one of the blend effect's modes.
enum class CanvasComposite { source_over, add, destination_out, multiply, screen, overlay, darken, lighten };

class CanvasDrawingSession {
public:
    ~CanvasDrawingSession();
    CanvasDrawingSession(const CanvasDrawingSession&) = delete;
    CanvasDrawingSession& operator=(const CanvasDrawingSession&) = delete;

    const std::shared_ptr<CanvasDevice>& Device() const { return device_; }
    Matrix Transform() const;
    void Transform(const Matrix& m);
    // Every pixel, whatever the transform and layers.
    void Clear(Color color);

    void FillGeometry(const Path& geometry, const Brush& brush);
    // Nothing for a width that is not above 0.
    void DrawGeometry(const Path& geometry, const Brush& brush, float width, const CanvasStrokeStyle& style);
    // An image brush: `picture` in device pixels (a command list recorded in
    // this session's transform) shows through the shape.
    void FillGeometry(const Path& geometry, const CanvasImage& picture);
    void DrawGeometry(const Path& geometry, const CanvasImage& picture, float width, const CanvasStrokeStyle& style);
    // Pixel-exact, no anti-aliasing, replacing what is there: the conic painter's wedges.
    void FillAliased(const Path& geometry, Color color);
    void DrawImage(const CanvasImage& image, Rect destination, Rect source, float opacity);
    // The image at `offset` in device pixels (the transform is not applied:
    // command lists are recorded in device space), composited by `mode`.
    void DrawImage(const CanvasImage& image, Point offset, CanvasComposite mode = CanvasComposite::source_over);
    // The image's alpha blurred by `blur_amount` (a Gaussian's deviation, in
    // device pixels), painted in `color` at `offset` in device pixels.
    void DrawShadow(const CanvasImage& image, Color color, float blur_amount, Point offset,
                    CanvasComposite mode = CanvasComposite::source_over);
    void DrawTextLayout(const TextLayout& layout, Point origin, Color color);

    // Drawing until the matching PopLayer is clipped to `geometry`, taken in
    // the transform current now. Layers nest; the last pushed pops first.
    void PushLayer(const Path& geometry);
    void PopLayer();
    int open_layers() const { return layers_; }

    // Ends drawing; later calls throw E_ILLEGAL_METHOD_CALL. Idempotent.
    void Close();

private:
    friend class CanvasRenderTarget;
    friend class CanvasCommandList;
    friend std::unique_ptr<CanvasDrawingSession> session_on(Surface& surface);
    CanvasDrawingSession(std::shared_ptr<CanvasDevice> device, cairo_surface_t* target, int width, int height);
    cairo_t* context() const;
    // Traces the geometry and sets up the stroke; false when nothing is drawn.
    bool prepare_stroke(const Path& geometry, float width, const CanvasStrokeStyle& style);
    std::shared_ptr<CanvasDevice> device_;
    cairo_t* cr_;
    int width_, height_;
    int layers_ = 0;
    bool closed_ = false;
};

// The geometry's extent in its own coordinates (control points included).
Rect compute_bounds(const Path& geometry);

// A session over a borrowed surface of pixels (a drawing control's picture);
// the surface must outlive the session and keep its size.
std::unique_ptr<CanvasDrawingSession> session_on(Surface& surface);

// Faults a test arranges; each is taken once.
namespace faults {
// The next `ensure_win2d` fails with E_MODULE_NOT_FOUND.
void fail_library_load();
// The shared device is lost: the next GetSharedDevice makes a new one.
void lose_shared_device();
// The next render target is made `width` x `height` whatever was asked.
void resize_next_render_target(int width, int height);
// The next render target's creation throws a Win2DError with this code.
void fail_next_render_target(HRESULT code);
// How many render targets were made in this process so far.
std::uint64_t render_targets_made();
}  // namespace faults

}  // namespace yat::platform::gfx::win2d
