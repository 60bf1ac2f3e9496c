// The software renderer: a Surface of pixels and a Painter that draws on one
// with the flat look of the toolkit (anti-aliased shapes, solid and gradient
// brushes, clips, opacity groups, transforms, drop shadows, images and text).
//
// Pixels are 32-bit premultiplied ARGB (0xAARRGGBB in a native word), rows
// top-down without padding: what the window capture, the PNG writer and icons
// read. A Painter borrows its Surface, which must outlive it and not be resized
// meanwhile. One Painter per thread; Surfaces are plain values.
//
// The one trap: save/restore and push/pop must pair up. A Painter destroyed with
// open groups composites them first, so nothing painted is lost, and a pop
// without a push is a programming error (a Panic).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "yat/platform/gfx/geometry.hpp"

namespace yat::platform::gfx {

class TextLayout;

class Surface {
public:
    Surface() = default;
    // Transparent pixels; sides are clamped to 0.
    Surface(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<std::uint32_t>& pixels() { return pixels_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    // The pixel un-premultiplied, as a brush would name it.
    Color color_at(int x, int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// How an image fills its box: Image.Stretch's values.
enum class Stretch { none, fill, uniform, uniform_to_fill };

// How far past its shape a drop shadow of `blur_radius` paints, in device pixels.
double shadow_reach(double blur_radius);

class Painter {
public:
    explicit Painter(Surface& target);
    // Over pixels kept elsewhere (a window's picture between frames), in the
    // Surface's format; they must outlive the Painter.
    Painter(std::uint32_t* pixels, int width, int height);
    // A Painter that draws nothing: each request, with the transform, clip and
    // opacity it would be drawn under, is folded into a digest instead, so
    // that two runs of painting code with equal digests would paint the same
    // pixels. Its clip starts as `bounds`, in device coordinates.
    struct Digesting {};
    Painter(Digesting, Rect bounds);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Every pixel, ignoring clips and transforms.
    void clear(Color c);

    // State: transform and clips are saved and restored together.
    void save();
    void restore();
    // Applied before the current transform, as a child's RenderTransform inside its parent.
    void transform(const Matrix& m);
    Matrix current_transform() const;
    void clip(Rect r);
    void clip(Rect r, CornerRadius radius);
    void clip(const Path& p);
    // Whether any of `r` (in the current coordinates) lies inside the clip: false
    // lets a caller skip the work of painting there. Errs towards true.
    bool clip_meets(Rect r) const;
    // The clip's bounding box in the current coordinates.
    Rect clip_bounds() const;

    // Everything painted until the matching pop is composited with this opacity.
    void push_opacity(double opacity);
    void pop_opacity();

    void fill(const Path& shape, const Brush& brush);
    void stroke(const Path& shape, const Brush& brush, const StrokeStyle& style);
    void fill_rectangle(Rect r, const Brush& brush) { fill(Path::rectangle(r), brush); }

    // The shape filled with `color` at `offset`, blurred by `blur_radius` pixels,
    // below whatever is painted next: a DropShadow. It reaches `shadow_reach`
    // device pixels past the shape.
    void drop_shadow(const Path& shape, Color color, Point offset, double blur_radius);

    // `image` placed in `box` by `stretch`, centred, clipped to the box. With a
    // tint, every pixel keeps its alpha and takes the tint's colour.
    void draw_image(const Surface& image, Rect box, Stretch stretch, const Color* tint = nullptr, double opacity = 1);

    // A laid-out text with its top-left at `origin`; runs without a colour of their own take `brush`.
    void draw_text(const TextLayout& text, Point origin, const Brush& brush);

    // A digesting Painter's digest of the requests since the last call, which
    // starts the next one afresh; 0 for one that draws.
    std::uint64_t take_digest();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace yat::platform::gfx
