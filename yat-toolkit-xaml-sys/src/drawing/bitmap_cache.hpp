// The bitmap cache: one process-wide map from a 64-bit key to the bytes of an
// encoded picture, filled and released by the backend, written by the canvas
// offscreen render, read by image elements, canvas drawing and the PNG export.
// Beside it, the pictures canvas drawing decoded from it, per key and device.
//
// UI thread only; nothing locks. The trap: a decoded picture belongs to the
// device it was made on, and whoever changes or drops a key's bytes drops its
// decoded picture too (`drop_decoded_bitmap`), or canvases keep the old one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "yat/platform/gfx/win2d.hpp"

namespace yat::xaml {

using EncodedPicture = std::vector<std::uint8_t>;
std::map<std::uint64_t, EncodedPicture>& bitmap_cache();

// The key's picture on `device`: the one decoded before when it belongs to
// that device, else decoded now and kept; null when the key is not stored or
// its bytes do not decode.
std::shared_ptr<platform::gfx::win2d::CanvasBitmap> bitmap_for_key(
    const std::shared_ptr<platform::gfx::win2d::CanvasDevice>& device, std::uint64_t key);
void drop_decoded_bitmap(std::uint64_t key);

}  // namespace yat::xaml
