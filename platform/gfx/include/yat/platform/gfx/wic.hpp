// The imaging component's two calls the shim makes, over the platform codec:
// decode an encoded picture to premultiplied pixels, optionally scaled down
// into a box, and encode pixels as PNG (`encode_png`, image_codec.hpp).
//
// Scaling averages the source pixels each destination pixel covers (the
// smooth reduction a "Fant" interpolation gives); sizes are exact.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "yat/platform/gfx/image_codec.hpp"

namespace yat::platform::gfx {

// With both box sides non-zero the picture is scaled by min(1, box width /
// width, box height / height), each side rounded and at least 1 pixel; else
// it keeps its size. The codec's size limits apply before anything is allocated.
[[nodiscard]] std::expected<Surface, ImageError> decode_image_pixels(std::span<const std::uint8_t> bytes,
                                                                     std::uint32_t box_width, std::uint32_t box_height);

// `image` resampled to width x height by area averaging (both at least 1).
Surface scale_by_area(const Surface& image, int width, int height);

}  // namespace yat::platform::gfx
