// Images the core asked for: decoded files, encoded pixels, drawings rendered
// offscreen, and live canvases. The shim keeps the bitmaps under the core's
// image ids; the backend keeps what it learnt of each (`ImageInfo`) until the
// core releases the id. Answers go to the core as events for no node (39 a
// decode, 40 encoded bytes, 41 a rendered drawing), never during the request's
// own call into the tree. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "yat/core/tree/native_backend.hpp"

namespace yat::winui {

struct ImageInfo {
    double width = 0.0;
    double height = 0.0;
    double scale = 1.0;
    std::uint8_t format = 255;  // the file's format; 255 for a rendered drawing
    bool alpha = true;
    friend bool operator==(const ImageInfo&, const ImageInfo&) = default;
};
std::optional<ImageInfo> loaded_image(std::uint64_t image);

void winui_load_image(std::uint64_t request, std::uint64_t image, const std::vector<std::uint8_t>& bytes);
// `at_once` asks for bytes no encoder here gives: the answer is none.
void winui_image_bytes(std::uint64_t request, std::uint64_t image, std::optional<core::PixelSize> size, bool at_once);
void winui_release_image(std::uint64_t image);

// `width` and `height` are whole canvas units; the pixels are their product with `scale`, rounded up.
void winui_rasterize_drawing(std::uint64_t image, const std::vector<core::DrawCommand>& commands, std::int32_t width,
                             std::int32_t height, double scale);
void winui_draw_canvas(core::NativeHandle canvas, const std::vector<core::DrawCommand>& commands);

}  // namespace yat::winui
