/*
 * Carries image requests to the shim and answers them with native events. Loading, encoding and
 * rasterizing each end in exactly one event, on failure as well as success, while releasing and
 * canvas drawing send none. Loading and rasterizing also file an ImageInfo under the image's id;
 * loaded_image reads it back and winui_release_image drops it. The info is written before the
 * event goes out, so a handler that looks the image up already finds it.
 */
#include "yat/winui/viewops/image_requests.hpp"

#include <cstdlib>
#include <string>
#include <unordered_map>

#include "yat/base/convert.hpp"
#include "yat/base/guarded.hpp"
#include "yat/base/log.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/spec/canvas.hpp"
#include "yat/spec/image_header.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace {

namespace ev = core::ev;

struct LoadedImages {
    Guarded<std::unordered_map<std::uint64_t, ImageInfo>> images;
};
Guarded<std::unordered_map<std::uint64_t, ImageInfo>>& loaded_images() {
    return ThreadRecord<LoadedImages>::get().images;
}

core::ImageResult result_of(const ImageInfo& info) {
    return {core::ImageResult::Image{info.width, info.height, info.scale, info.format}};
}

// The shim takes the display list's texts as one text, joined by U+001F.
std::string joined_texts(const std::vector<std::string>& texts) {
    // The separator goes between texts only: "a" and "b" become three characters, one text stays
    // as it is, and an empty list gives an empty string.
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) joined += '\x1F';
        joined += texts[i];
    }
    return joined;
}

std::int32_t word_count(const spec::DisplayList& list) {
    return saturating_cast<std::int32_t>(static_cast<double>(list.numbers.size()));
}

}  // namespace

// Returns a copy, so the caller holds no lock on the map; an id that was never filed, or was
// released, gives none.
std::optional<ImageInfo> loaded_image(std::uint64_t image) {
    auto images = loaded_images().read();
    if (auto found = images->find(image); found != images->end()) return found->second;
    return std::nullopt;
}

void winui_load_image(std::uint64_t request, std::uint64_t image, const std::vector<std::uint8_t>& bytes) {
    const bool decoded =
        yat_xaml_image_cache_put(image, bytes.data(), saturating_cast<std::int32_t>(double(bytes.size()))) != 0;
    const auto size = spec::image_size(bytes);
    // Success needs both the shim's decode and a size read from the header. The shim may have
    // cached the image when only the header failed, so the release runs for either failure.
    if (!decoded || !size) {
        yat_xaml_image_release(image);
        emit_native_event(no_node, ev::ImageLoaded{request, core::ImageResult{std::uint8_t{1}}});
        return;
    }
    const auto format = spec::image_format(bytes);
    // The size is in pixels, hence the scale of 1.0. The last field is false only for JPEG and
    // BMP.
    const ImageInfo info{double(size->first), double(size->second), 1.0, static_cast<std::uint8_t>(format),
                         format != spec::ImageFormat::Jpeg && format != spec::ImageFormat::Bmp};
    loaded_images().write()->insert_or_assign(image, info);
    emit_native_event(no_node, ev::ImageLoaded{request, result_of(info)});
}

void winui_image_bytes(std::uint64_t request, std::uint64_t image, std::optional<core::PixelSize> size, bool at_once) {
    // Stays empty when at_once is set or the shim returns no buffer, and the event still goes out
    // so that the request is answered.
    std::optional<std::vector<std::uint8_t>> bytes;
    if (!at_once) {
        std::int32_t length = 0;
        const core::PixelSize wanted = size.value_or(core::PixelSize{});
        if (std::uint8_t* buffer = yat_xaml_encode_image(image, wanted.width, wanted.height, &length)) {
            // The buffer belongs to this function: its bytes are copied, then it is freed. A
            // negative length counts as 0, which gives an empty vector rather than none.
            bytes.emplace(buffer, buffer + std::max(length, 0));
            std::free(buffer);
        }
    }
    emit_native_event(no_node, ev::ImageData{std::move(bytes), request});
}

void winui_release_image(std::uint64_t image) {
    loaded_images().write()->erase(image);
    yat_xaml_image_release(image);
}

void winui_rasterize_drawing(std::uint64_t image, const std::vector<core::DrawCommand>& commands, std::int32_t width,
                             std::int32_t height, double scale) {
    const auto [pixel_width, pixel_height] = spec::canvas_pixel_size(width, height, scale);
    const spec::DisplayList list = spec::encode_display_list(commands);
    const ShimText texts = to_c_string(joined_texts(list.texts));
    const std::int32_t rc = yat_xaml_canvas_bitmap(image, list.numbers.data(), word_count(list), texts.c_str(),
                                                   pixel_width, pixel_height, scale);
    if (rc != 0) {
        YAT_LOG(error, "yat_toolkit_winui", "Win2D bitmap rendering failed ({})", rc);
        // The failure byte carries the code; one that does not fit still fails.
        const auto code = static_cast<std::uint8_t>(std::clamp(rc, 1, 255));
        emit_native_event(no_node, ev::ImageDecoded{image, core::ImageResult{code}});
        return;
    }
    // Unlike a loaded file, a drawing keeps the scale it was rendered at next to its size in
    // pixels.
    const ImageInfo info{double(pixel_width), double(pixel_height), scale, 255, true};
    loaded_images().write()->insert_or_assign(image, info);
    emit_native_event(no_node, ev::ImageDecoded{image, result_of(info)});
}

void winui_draw_canvas(core::NativeHandle canvas, const std::vector<core::DrawCommand>& commands) {
    // The list and the joined texts are locals because the shim gets bare pointers into them; both
    // must live until the call returns.
    const spec::DisplayList list = spec::encode_display_list(commands);
    const ShimText texts = to_c_string(joined_texts(list.texts));
    yat_xaml_canvas_update(shim_element(canvas), list.numbers.data(), word_count(list), texts.c_str());
}

}  // namespace yat::winui
