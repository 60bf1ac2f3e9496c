// The platform's image codec: PNG written and read with libpng, JPEG read with
// libjpeg, into and out of premultiplied Surfaces.
//
// Written PNGs are 8-bit RGBA, non-interlaced, un-premultiplied by rounding
// ((c·255 + a/2) / a), so a capture reads back as the colours that were painted.
// Decoding refuses images above 16384 pixels a side or 64,000,000 pixels before
// allocating them: image files are outside input.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/platform/gfx/surface.hpp"

namespace yat::platform::gfx {

inline constexpr int max_image_side = 16384;
inline constexpr std::uint64_t max_image_pixels = 64'000'000;

struct ImageError {
    enum class Kind { unreadable, unknown_format, malformed, too_large, unwritable };
    Kind kind;
    std::string message;
};

[[nodiscard]] std::expected<std::vector<std::uint8_t>, ImageError> encode_png(const Surface& image);
[[nodiscard]] std::expected<void, ImageError> write_png(const Surface& image, const std::filesystem::path& file);

// An icon file (".ico") of `images`, each of 1 to 256 pixels a side, in the
// order given: each a 32-bit bitmap of straight colours with its alpha, and
// the mask older readers take (set where a pixel is wholly transparent).
[[nodiscard]] std::expected<std::vector<std::uint8_t>, ImageError> encode_ico(std::span<const Surface> images);

// PNG or JPEG, told apart by their signatures.
[[nodiscard]] std::expected<Surface, ImageError> decode_image(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::expected<Surface, ImageError> load_image(const std::filesystem::path& file);

// The file an image source names: "ms-appx:///a/b.png" lies under the
// executable's folder, "file:///x" and plain paths are themselves; other schemes
// and ".." steps out of the package folder give an error.
[[nodiscard]] std::expected<std::filesystem::path, ImageError> resolve_image_uri(std::string_view uri);

}  // namespace yat::platform::gfx
