// Icon files (".ico") as LoadImageW reads them: the images stored as 32-bit
// bitmaps with their alpha (the form of every size up to 48 px); an image
// stored as PNG, as large ones often are, is passed over, so a file of PNG
// images alone holds no icon here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "yat/platform/win32/gdi.hpp"

namespace yat::platform::win32 {

// The largest side of an image read: past it no window asks.
inline constexpr int kLargestIcon = 256;

// The file's images windows ask for, in its order, straight (not
// premultiplied) BGRA: those of 16, 32 and 48 px and the largest up to
// kLargestIcon, each size once; none when the bytes are not an icon file or it
// holds no image read here.
std::vector<IconPixels> read_icon_file(std::span<const std::uint8_t> bytes);

// The image for `width` x `height`, as the system chooses it: the one of that
// size, else the smallest larger one, else the largest, scaled to the size.
IconPixels icon_image_at(const std::vector<IconPixels>& images, int width, int height);

}  // namespace yat::platform::win32
