// JPEG decoding, beside the PNG codec, and the size limits both enforce.
#pragma once

#include <expected>
#include <span>

#include "yat/platform/gfx/image_codec.hpp"

namespace yat::platform::gfx {

std::expected<void, ImageError> check_image_size(std::uint64_t width, std::uint64_t height);
std::expected<Surface, ImageError> decode_jpeg(std::span<const std::uint8_t> bytes);

}  // namespace yat::platform::gfx
