// The conic (sweep) gradient: colours that depend only on the angle around a
// centre, drawn as a fan of flat wedges, and the colour of a gradient at a
// position between its stops.
//
// Positions run 0..1 clockwise from the start angle (degrees; 0 points along
// +x, and y grows downwards). Drawing needs only two operations of its target,
// so it runs over any surface that can fill a rectangle and a triangle without
// blending (each fill replaces what was there).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "yat/platform/xaml/foundation.hpp"

namespace yat::xaml {

using Colour = ::xaml::Windows::UI::Color;

struct GradientStopValue {
    float position = 0;
    Colour colour{};
};

struct DrawPoint {
    double x = 0, y = 0;
};
struct DrawBox {
    double x = 0, y = 0, width = 0, height = 0;
};

// What `fill_conic_gradient` draws on, clipped to the area being filled.
class ConicTarget {
public:
    virtual ~ConicTarget() = default;
    virtual void fill_rectangle(const DrawBox& box, Colour colour) = 0;
    virtual void fill_triangle(DrawPoint a, DrawPoint b, DrawPoint c, Colour colour) = 0;
};

// Transparent black without stops; the first or last colour outside them;
// else each channel interpolated between the neighbouring stops, rounded half away from zero.
Colour gradient_color_at(std::span<const GradientStopValue> stops, double position);

// Fills `bounds` with the gradient centred at (u, v) as fractions of `box`.
void fill_conic_gradient(ConicTarget& target, const DrawBox& bounds, const DrawBox& box, double centre_u,
                         double centre_v, double start_degrees, std::span<const GradientStopValue> stops);

// A width x height image of colours, rows top-down, that the fan is drawn into:
// a pixel belongs to a shape when its centre does.
class PixelTarget final : public ConicTarget {
public:
    PixelTarget(std::int32_t width, std::int32_t height);
    void fill_rectangle(const DrawBox& box, Colour colour) override;
    void fill_triangle(DrawPoint a, DrawPoint b, DrawPoint c, Colour colour) override;
    const std::vector<Colour>& pixels() const { return pixels_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

private:
    void fill_span(std::int32_t row, double from_x, double to_x, Colour colour);
    std::int32_t width_;
    std::int32_t height_;
    std::vector<Colour> pixels_;
};

}  // namespace yat::xaml
