// libFuzzer entry: any bytes as a PNG file. Reading it and a few of its pixels must
// give an image, a pixel, none or an error text, within the limit, for every input.
#include <cstddef>
#include <cstdint>

#include "yat/script/png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = yat::script::read_png({data, size});
    if (!image) return 0;
    // A small limit keeps each input fast; it still covers every path but the size.
    constexpr std::uint64_t limit = std::uint64_t{16} * 1024 * 1024;
    const std::uint32_t right = image->width == 0 ? 0 : image->width - 1;
    const std::uint32_t bottom = image->height == 0 ? 0 : image->height - 1;
    const std::uint32_t points[][2] = {{0, 0}, {right, 0}, {right / 2, bottom / 2}, {0, bottom}, {right, bottom}};
    for (const auto& point : points) {
        const auto pixel = yat::script::png_pixel(*image, point[0], point[1], limit);
        const bool inside = point[0] < image->width && point[1] < image->height;
        if (pixel && pixel->has_value() != inside) __builtin_trap();
        if (!pixel && pixel.error().empty()) __builtin_trap();
    }
    return 0;
}
