// Image format and pixel size from a file's first bytes, without decoding
// pixels. Short or malformed data gives the unrecognised format or no size;
// nothing reads beyond the given bytes and nothing allocates.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace yat::spec {

enum class ImageFormat : std::uint8_t {
    Png = 0,
    Jpeg = 1,
    WebP = 2,
    Gif = 3,
    Bmp = 4,
    Tiff = 5,
    Heif = 6,
    Unrecognised = 255,
};

ImageFormat image_format(std::span<const std::uint8_t> bytes) noexcept;

// Width and height from a PNG, JPEG, WebP, GIF or BMP header; none for TIFF,
// HEIF and anything else.
std::optional<std::pair<std::uint32_t, std::uint32_t>> image_size(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace yat::spec
