// What the painter and the text painter share below the public headers: paths
// and brushes turned into cairo's.
#pragma once

#include <cairo.h>

#include "yat/platform/gfx/geometry.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace yat::platform::gfx {

void append_path(cairo_t* cr, const Path& path);
// The brush as the source; relative gradients span `box`, in user space.
void set_source(cairo_t* cr, const Brush& brush, Rect box);
cairo_surface_t* wrap_pixels(std::uint32_t* pixels, int width, int height);
// The surface's pixels for cairo to draw on (a 0 x 0 image for an empty surface);
// the caller destroys it, and the surface must outlive it unresized.
cairo_surface_t* wrap_surface(Surface& surface);
// Every pixel becomes `c`, whatever the clip and transform.
void clear_everywhere(cairo_t* cr, Color c);
// Three box passes of half-width `h` over an A8 surface: close to a Gaussian.
void box_blur_alpha(cairo_surface_t* mask, int h);

}  // namespace yat::platform::gfx
