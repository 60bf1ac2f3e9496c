// libpng as the reference reader of PNG files, for tests that check the project's
// own decoder or a capture against it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace yat::script::testing {

// libpng's reading: 8-bit RGBA in `png_pixel`'s layout (R in the lowest byte),
// 16-bit samples cut to their high byte, grey spread to R, G and B, no transparency
// chunk applied; chunk CRCs and the zlib checksum are not checked. None when libpng
// refuses the file.
struct ReferencePicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;  // row by row
    std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }
};
std::optional<ReferencePicture> read_with_libpng(std::span<const std::uint8_t> file);

}  // namespace yat::script::testing
