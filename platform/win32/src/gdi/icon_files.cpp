/*
 * Decodes the bytes of an icon file into pixel images and fits one of them to a requested size.
 * `read_icon_file` chooses directory entries by their headers alone and only then has
 * `read_bitmap` decode the chosen ones. `icon_image_at` works later on such a list, returning an
 * exact match or passing the nearest image to `scaled`. The functions share no state, and the
 * results own their pixels, so the file's bytes may go once reading is done.
 */
#include "gdi/icon_files.hpp"

#include <algorithm>
#include <cstring>

namespace yat::platform::win32 {

namespace {

// Reads `size` bytes, at most 4, lowest byte first: 0x20 0x00 gives 32. It checks no bounds, so
// callers compare the length of the span before each read.
std::uint32_t little(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// One image: a BITMAPINFOHEADER whose height counts the colour rows and the
// mask's, the colour rows bottom-up, then the 1-bit mask, each row a whole
// number of 32-bit words. Alpha all zero is the old form, the mask then tells
// what is transparent.
std::optional<IconPixels> read_bitmap(std::span<const std::uint8_t> image) {
    if (image.size() < 40 || little(image, 0, 4) < 40) return std::nullopt;
    const auto width = static_cast<std::int32_t>(little(image, 4, 4));
    // Halved because the height covers the mask as well: a 32-pixel icon states 64.
    const auto height = static_cast<std::int32_t>(little(image, 8, 4)) / 2;
    const std::uint32_t bits = little(image, 14, 2);
    const std::uint32_t compression = little(image, 16, 4);
    if (bits != 32 || compression != 0 || width <= 0 || height <= 0 || width > kLargestIcon || height > kLargestIcon)
        return std::nullopt;
    const std::size_t colour_at = little(image, 0, 4);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // One bit per pixel, rounded up to 4 bytes: width 16 takes 4 bytes and width 48 takes 8.
    const std::size_t mask_row = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    const std::size_t mask_at = colour_at + row * static_cast<std::size_t>(height);
    // The colour rows must be complete, but a missing or short mask is accepted; the pixels then
    // stay as they were read.
    if (image.size() < mask_at) return std::nullopt;
    const bool has_mask = image.size() >= mask_at + mask_row * static_cast<std::size_t>(height);
    IconPixels pixels{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    bool any_alpha = false;
    for (int y = 0; y < height; ++y) {
        // The last row of the file is the top row of the result.
        const std::size_t from = colour_at + row * static_cast<std::size_t>(height - 1 - y);
        std::memcpy(&pixels.pixels[static_cast<std::size_t>(y) * width], image.data() + from, row);
    }
    for (std::uint32_t p : pixels.pixels) any_alpha = any_alpha || (p >> 24) != 0;
    if (!any_alpha && has_mask)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t byte = image[mask_at + mask_row * static_cast<std::size_t>(height - 1 - y) +
                                                static_cast<std::size_t>(x / 8)];
                // The highest bit of a byte is its leftmost pixel. A set bit means transparent and
                // clears the whole pixel; otherwise the alpha becomes 255.
                const bool clear = (byte >> (7 - x % 8) & 1) != 0;
                std::uint32_t& p = pixels.pixels[static_cast<std::size_t>(y) * width + x];
                p = clear ? 0 : p | 0xFF000000;
            }
    return pixels;
}

// The area of `from` under each pixel of the new size, averaged with the
// colours weighted by their alpha, so transparent pixels lend no colour.
IconPixels scaled(const IconPixels& from, int width, int height) {
    IconPixels to{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each target pixel covers at least one source column. Going from 48 to 20, pixel 1
            // covers columns 2 and 3; going from 16 to 20, pixels 0 and 1 both read column 0.
            const int x0 = x * from.width / width, x1 = std::max(x0 + 1, (x + 1) * from.width / width);
            const int y0 = y * from.height / height, y1 = std::max(y0 + 1, (y + 1) * from.height / height);
            std::uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx, ++n) {
                    const std::uint32_t p = from.pixels[static_cast<std::size_t>(sy) * from.width + sx];
                    const std::uint32_t alpha = p >> 24;
                    a += alpha;
                    r += (p >> 16 & 0xFF) * alpha;
                    g += (p >> 8 & 0xFF) * alpha;
                    b += (p & 0xFF) * alpha;
                }
            // Nothing visible lies under this pixel, so it stays 0, and the division by `a` below
            // is avoided.
            if (a == 0) continue;
            const auto channel = [&](std::uint64_t c) { return static_cast<std::uint32_t>((c + a / 2) / a); };
            // Alpha is averaged over all `n` pixels, colour over the alpha alone. An opaque red
            // pixel beside a transparent one gives alpha 128, with red still 255.
            to.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint32_t>((a + n / 2) / n) << 24 |
                                                                 channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    return to;
}

}  // namespace

// Returns at most one image each of 16, 32 and 48 square, plus the largest other one if its area
// exceeds all of those. A file with 16, 24 and 32 drops the 24; a file with only 24 and 64 gives
// the 64. Anything that is not an icon file gives an empty list.
std::vector<IconPixels> read_icon_file(std::span<const std::uint8_t> bytes) {
    std::vector<IconPixels> images;
    if (bytes.size() < 6 || little(bytes, 0, 2) != 0 || little(bytes, 2, 2) != 1) return images;
    // Only what windows ask for is decoded: entries are looked at by their
    // headers alone, however many the directory names (entries may name the
    // same bytes), and each size is taken once.
    struct Entry {
        std::uint32_t index;
        std::span<const std::uint8_t> image;
        int width, height;
    };
    std::vector<Entry> entries;
    const auto taken = [&](int width, int height) {
        return std::ranges::any_of(entries, [&](const Entry& e) { return e.width == width && e.height == height; });
    };
    std::optional<Entry> largest;
    const std::uint32_t count = little(bytes, 4, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + std::size_t{i} * 16;
        // Entries lie one after another, so once one does not fit, none after it can.
        if (bytes.size() < entry + 16) break;
        const std::size_t size = little(bytes, entry + 8, 4);
        const std::size_t offset = little(bytes, entry + 12, 4);
        // Compared by subtraction, after `offset` is known to be within the file, so the sum of
        // the two cannot overflow.
        if (offset > bytes.size() || size > bytes.size() - offset) continue;
        const std::span<const std::uint8_t> image = bytes.subspan(offset, size);
        if (image.size() < 40 || little(image, 0, 4) < 40 || little(image, 14, 2) != 32 || little(image, 16, 4) != 0)
            continue;
        const auto width = static_cast<std::int32_t>(little(image, 4, 4));
        const auto height = static_cast<std::int32_t>(little(image, 8, 4)) / 2;
        if (width <= 0 || height <= 0 || width > kLargestIcon || height > kLargestIcon) continue;
        const Entry e{i, image, width, height};
        const bool asked = width == height && (width == 16 || width == 32 || width == 48);
        if (asked && !taken(width, height))
            entries.push_back(e);
        else if (!largest || std::int64_t{width} * height > std::int64_t{largest->width} * largest->height)
            largest = e;
    }
    if (largest && !taken(largest->width, largest->height) &&
        std::ranges::all_of(entries, [&](const Entry& e) {
            return std::int64_t{e.width} * e.height < std::int64_t{largest->width} * largest->height;
        }))
        entries.push_back(*largest);
    // The largest was appended last; sorting by index restores the order of the directory.
    std::ranges::sort(entries, {}, &Entry::index);
    for (const Entry& e : entries)
        if (std::optional<IconPixels> image = read_bitmap(e.image)) images.push_back(std::move(*image));
    return images;
}

// Prefers the smallest image that covers the size in both directions, as shrinking loses less than
// enlarging, and falls back on the largest. From 16, 48 and 32, a request for 20 goes from 16 to
// 48 to 32, and a request for 64 ends with 48. On equal areas the earlier image stays.
IconPixels icon_image_at(const std::vector<IconPixels>& images, int width, int height) {
    if (images.empty() || width <= 0 || height <= 0) return {};
    const IconPixels* chosen = nullptr;
    for (const IconPixels& image : images) {
        if (image.width == width && image.height == height) return image;
        const bool larger = image.width >= width && image.height >= height;
        if (chosen == nullptr) {
            chosen = &image;
            continue;
        }
        const bool chosen_larger = chosen->width >= width && chosen->height >= height;
        const auto area = [](const IconPixels& p) { return std::int64_t{p.width} * p.height; };
        if (larger ? !chosen_larger || area(image) < area(*chosen) : !chosen_larger && area(image) > area(*chosen))
            chosen = &image;
    }
    return scaled(*chosen, width, height);
}

}  // namespace yat::platform::win32
