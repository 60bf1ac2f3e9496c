/*
 * Keeps encoded pictures by key and turns them into device bitmaps on first use. Storing or
 * releasing a key's bytes also drops its decoded bitmap, so the next lookup decodes from the
 * current bytes.
 */
#include "drawing/bitmap_cache.hpp"

#include "host/guard.hpp"
#include "yat/platform/gfx/wic.hpp"

namespace yat::xaml {

namespace w2d = platform::gfx::win2d;

namespace {

std::map<std::uint64_t, std::shared_ptr<w2d::CanvasBitmap>>& decoded_bitmap_cache() {
    static std::map<std::uint64_t, std::shared_ptr<w2d::CanvasBitmap>> map;
    return map;
}

}  // namespace

std::map<std::uint64_t, EncodedPicture>& bitmap_cache() {
    static std::map<std::uint64_t, EncodedPicture> map;
    return map;
}

std::shared_ptr<w2d::CanvasBitmap> bitmap_for_key(const std::shared_ptr<w2d::CanvasDevice>& device,
                                                  std::uint64_t key) {
    auto stored = bitmap_cache().find(key);
    if (stored == bitmap_cache().end()) return nullptr;
    // The reference is the map's own slot, so the assignment below stores the bitmap; a new key
    // starts as an empty pointer.
    auto& decoded = decoded_bitmap_cache()[key];
    if (decoded && decoded->Device() == device) return decoded;
    auto pixels = platform::gfx::decode_image_pixels(stored->second, 0, 0);
    if (!pixels) {
        // Also removes an entry left from another device, so the next call tries the decode again.
        decoded_bitmap_cache().erase(key);
        return nullptr;
    }
    decoded = std::make_shared<w2d::CanvasBitmap>(device, std::move(*pixels));
    return decoded;
}

void drop_decoded_bitmap(std::uint64_t key) { decoded_bitmap_cache().erase(key); }

namespace body {

std::int32_t yat_xaml_image_cache_put(std::uint64_t key, const std::uint8_t* bytes, std::int32_t length) {
    // Empty input is refused with 0 and leaves bytes already stored under the key as they were.
    if (bytes == nullptr || length < 1) return 0;
    bitmap_cache()[key].assign(bytes, bytes + length);
    // Canvases drawing this key show the new picture on their next paint.
    drop_decoded_bitmap(key);
    return 1;
}

void yat_xaml_image_release(std::uint64_t key) {
    bitmap_cache().erase(key);
    drop_decoded_bitmap(key);
}

}  // namespace body

}  // namespace yat::xaml
