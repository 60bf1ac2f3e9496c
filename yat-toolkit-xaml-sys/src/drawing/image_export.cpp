// A cached picture handed back as PNG, scaled down into a box when asked.
#include <cstdlib>
#include <cstring>

#include "drawing/bitmap_cache.hpp"
#include "host/guard.hpp"
#include "yat/platform/gfx/wic.hpp"

namespace yat::xaml {

namespace body {

std::uint8_t* yat_xaml_encode_image(std::uint64_t key, std::int32_t max_width, std::int32_t max_height,
                                    std::int32_t* out_length) {
    if (out_length != nullptr) *out_length = 0;
    auto stored = bitmap_cache().find(key);
    if (stored == bitmap_cache().end() || out_length == nullptr) return nullptr;
    // A negative side is no box: the picture keeps its size.
    auto side = [](std::int32_t v) { return v > 0 ? static_cast<std::uint32_t>(v) : 0u; };
    auto pixels = platform::gfx::decode_image_pixels(stored->second, side(max_width), side(max_height));
    if (!pixels) return nullptr;
    auto png = platform::gfx::encode_png(*pixels);
    if (!png || png->empty() || png->size() > 0x7FFFFFFF) return nullptr;
    auto* block = static_cast<std::uint8_t*>(std::malloc(png->size()));
    if (block == nullptr) return nullptr;
    std::memcpy(block, png->data(), png->size());
    *out_length = static_cast<std::int32_t>(png->size());
    return block;
}

}  // namespace body

}  // namespace yat::xaml
