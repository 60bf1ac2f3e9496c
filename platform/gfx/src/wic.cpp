// Decoding into a box by area averaging.
#include "yat/platform/gfx/wic.hpp"

#include <algorithm>
#include <cmath>

namespace yat::platform::gfx {

// Makes each output pixel the mean of the source rectangle it covers, weighting a source pixel by
// the part of it inside. Shrinking 5 columns to 2 gives a step of 2.5: the first output column
// weighs columns 0, 1 and 2 by 1, 1 and 0.5.
Surface scale_by_area(const Surface& image, int width, int height) {
    Surface out(width, height);
    if (image.width() == 0 || image.height() == 0 || width <= 0 || height <= 0) return out;
    double fx = static_cast<double>(image.width()) / width, fy = static_cast<double>(image.height()) / height;
    for (int y = 0; y < height; ++y) {
        double y0 = y * fy, y1 = (y + 1) * fy;
        for (int x = 0; x < width; ++x) {
            double x0 = x * fx, x1 = (x + 1) * fx;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            // The image height caps the range because (y + 1) * fy can round to just past the last
            // row.
            for (int sy = static_cast<int>(y0); sy < std::min(static_cast<double>(image.height()), std::ceil(y1)); ++sy) {
                double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                if (wy <= 0) continue;
                for (int sx = static_cast<int>(x0); sx < std::min(static_cast<double>(image.width()), std::ceil(x1));
                     ++sx) {
                    double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
                    if (wx <= 0) continue;
                    std::uint32_t p = image.pixel(sx, sy);
                    double w = wx * wy;
                    for (int c = 0; c < 4; ++c) sum[c] += w * ((p >> (8 * c)) & 0xFF);
                    area += w;
                }
            }
            // Premultiplied channels average straight: the result stays premultiplied.
            std::uint32_t q = 0;
            for (int c = 0; c < 4; ++c)
                q |= static_cast<std::uint32_t>(std::clamp(std::lround(sum[c] / area), 0L, 255L)) << (8 * c);
            out.pixels()[static_cast<std::size_t>(y) * width + x] = q;
        }
    }
    return out;
}

std::expected<Surface, ImageError> decode_image_pixels(std::span<const std::uint8_t> bytes, std::uint32_t box_width,
                                                       std::uint32_t box_height) {
    auto decoded = decode_image(bytes);
    if (!decoded) return decoded;
    // Ruled out here because both sides are divisors below.
    if (decoded->width() == 0 || decoded->height() == 0)
        return std::unexpected(ImageError{ImageError::Kind::malformed, "the picture has no pixels"});
    // A zero on either side of the box means no limit, and the picture keeps its full size.
    if (box_width == 0 || box_height == 0) return decoded;
    // The smaller ratio keeps the proportions, and the 1.0 prevents enlarging: 400 by 300 in a 100
    // by 100 box gives 0.25, so 100 by 75.
    double k = std::min({1.0, static_cast<double>(box_width) / decoded->width(),
                         static_cast<double>(box_height) / decoded->height()});
    // A very thin picture keeps at least one pixel: a side of 2 scaled by 0.1 would round to 0.
    int width = std::max(1L, std::lround(decoded->width() * k));
    int height = std::max(1L, std::lround(decoded->height() * k));
    if (width == decoded->width() && height == decoded->height()) return decoded;
    return scale_by_area(*decoded, width, height);
}

}  // namespace yat::platform::gfx
