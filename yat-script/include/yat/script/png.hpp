// Reading single pixels of a PNG picture, such as a window capture.
//
// `read_png` checks the signature and walks the chunks, keeping the header and the
// compressed image data; it decompresses nothing. `png_pixel` then answers one
// pixel: it inflates the image data (with an inflate of its own) only up to the end
// of the pixel's row, undoes the row filters of the rows up to it, and returns the
// pixel as 8-bit RGBA. Nothing is cached between calls, so each call pays for the
// rows above its pixel.
//
//     auto image = read_png(capture_bytes);            // or an error text
//     auto pixel = png_pixel(*image, 10, 20);          // RGBA, none outside, or an error text
//
// Supported: grey, grey with alpha, truecolour, truecolour with alpha, at 8 or 16
// bits, not interlaced. 16-bit samples are read as their high byte. Chunk CRCs and
// the zlib checksum are never checked, and damage after the pixel's row is not seen.
//
// The one trap: a small file can describe a huge picture. `png_pixel` works out the
// bytes it must inflate before it allocates anything and refuses with "PNG too
// large" past `limit`, so an untrusted file cannot make it allocate more than that.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace yat::script {

// What `read_png` keeps of a file; only `read_png` makes one with consistent fields.
struct PngImage {
    std::vector<std::uint8_t> data;   // every "IDAT" chunk's data, in file order: one zlib stream
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t channels = 1;        // grey 1, grey with alpha 2, truecolour 3, with alpha 4
    std::uint8_t sample_bytes = 1;    // 1 for 8-bit samples, 2 for 16-bit ones
};

// Enough for an 8K RGBA capture (7680 × 4320 needs 133 MB) with room to spare.
inline constexpr std::uint64_t default_png_pixel_limit = std::uint64_t{512} * 1024 * 1024;

[[nodiscard]] std::expected<PngImage, std::string> read_png(std::span<const std::uint8_t> bytes);

// The pixel at column x, row y as R | G << 8 | B << 16 | A << 24; none when it lies
// outside the image (checked before anything else). `limit` bounds the bytes
// inflated for the rows up to y.
[[nodiscard]] std::expected<std::optional<std::uint32_t>, std::string> png_pixel(
    const PngImage& image, std::uint32_t x, std::uint32_t y, std::uint64_t limit = default_png_pixel_limit);

}  // namespace yat::script
