#include "yat/script/png.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "png/inflate.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/try.hpp"

namespace yat::script {
namespace {

constexpr std::array<std::uint8_t, 8> signature{137, 80, 78, 71, 13, 10, 26, 10};

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;
    std::uint8_t interlace = 0;
};

std::uint32_t big_endian(std::span<const std::uint8_t> bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

bool is_type(std::span<const std::uint8_t> type, std::string_view name) {
    return std::equal(type.begin(), type.end(), name.begin(), name.end(),
                      [](std::uint8_t byte, char letter) { return byte == static_cast<std::uint8_t>(letter); });
}

std::uint8_t channels_of(std::uint8_t colour_type) {
    switch (colour_type) {
        case 0: return 1;
        case 2: return 3;
        case 4: return 2;
        default: return 4;
    }
}

// The bytes to inflate for rows 0 to y, each a filter byte and its row; "PNG too
// large" when that does not fit in 64 bits or passes the limit, so that no buffer
// is sized by an untrusted width or height before this check.
std::expected<std::uint64_t, std::string> bytes_through_row(const PngImage& image, std::uint32_t y,
                                                            std::uint64_t limit) {
    const std::uint64_t pixel_bytes = std::uint64_t{image.channels} * image.sample_bytes;
    std::uint64_t row_bytes = 0;
    std::uint64_t stride = 0;
    std::uint64_t need = 0;
    if (__builtin_mul_overflow(std::uint64_t{image.width}, pixel_bytes, &row_bytes) ||
        __builtin_add_overflow(row_bytes, 1, &stride) ||
        __builtin_mul_overflow(std::uint64_t{y} + 1, stride, &need) || need > limit) {
        return std::unexpected("PNG too large");
    }
    return need;
}

// Undoes one row's filter in place; `above` is the unfiltered row above, or none
// for row 0, whose row above counts as zeros.
std::expected<void, std::string> unfilter_row(std::uint8_t filter, std::span<std::uint8_t> row,
                                              const std::uint8_t* above, std::size_t pixel_bytes) {
    const auto left_of = [&](std::size_t i) -> int { return i >= pixel_bytes ? row[i - pixel_bytes] : 0; };
    const auto up_of = [&](std::size_t i) -> int { return above ? above[i] : 0; };
    const auto up_left_of = [&](std::size_t i) -> int {
        return above && i >= pixel_bytes ? above[i - pixel_bytes] : 0;
    };
    switch (filter) {
        case 0:
            return {};
        case 1:
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(row[i] + left_of(i));
            return {};
        case 2:
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(row[i] + up_of(i));
            return {};
        case 3:
            // The sum is taken in int: the half of 255 + 255 is 255, not the half of a wrapped byte.
            for (std::size_t i = 0; i < row.size(); ++i) {
                row[i] = static_cast<std::uint8_t>(row[i] + (left_of(i) + up_of(i)) / 2);
            }
            return {};
        case 4:
            for (std::size_t i = 0; i < row.size(); ++i) {
                const int a = left_of(i);
                const int b = up_of(i);
                const int c = up_left_of(i);
                const int p = a + b - c;
                const int pa = std::abs(p - a);
                const int pb = std::abs(p - b);
                const int pc = std::abs(p - c);
                // Ties go to the left byte, then to the one above.
                const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                row[i] = static_cast<std::uint8_t>(row[i] + predictor);
            }
            return {};
        default:
            return std::unexpected("PNG filter " + std::to_string(filter));
    }
}

}  // namespace

std::expected<PngImage, std::string> read_png(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < signature.size() || !std::equal(signature.begin(), signature.end(), bytes.begin())) {
        return std::unexpected("not a PNG");
    }
    std::optional<Header> header;
    PngImage image;
    std::size_t at = signature.size();
    // A chunk is length, type, data and CRC. Fewer than 8 bytes after the last chunk
    // end the walk as "IEND" would, and the CRC, never checked, may be missing there.
    while (bytes.size() - at >= 8) {
        const std::uint32_t length = big_endian(bytes.subspan(at, 4));
        const auto type = bytes.subspan(at + 4, 4);
        at += 8;
        if (length > bytes.size() - at) return std::unexpected("truncated PNG chunk");
        const auto data = bytes.subspan(at, length);
        if (is_type(type, "IHDR")) {
            if (data.size() < 13) return std::unexpected("short IHDR");
            // A later header replaces an earlier one.
            header = Header{.width = big_endian(data.subspan(0, 4)),
                            .height = big_endian(data.subspan(4, 4)),
                            .bit_depth = data[8],
                            .colour_type = data[9],
                            .interlace = data[12]};
        } else if (is_type(type, "IDAT")) {
            image.data.insert(image.data.end(), data.begin(), data.end());
        } else if (is_type(type, "IEND")) {
            break;
        }
        at += length;
        at += std::min<std::size_t>(4, bytes.size() - at);
    }
    if (!header) return std::unexpected("no IHDR");
    if (header->interlace != 0) return std::unexpected("interlaced PNG");
    const auto colour = header->colour_type;
    if (colour != 0 && colour != 2 && colour != 4 && colour != 6) {
        return std::unexpected("PNG color type " + std::to_string(colour));
    }
    if (header->bit_depth != 8 && header->bit_depth != 16) {
        return std::unexpected("PNG bit depth " + std::to_string(header->bit_depth));
    }
    image.width = header->width;
    image.height = header->height;
    image.channels = channels_of(colour);
    image.sample_bytes = header->bit_depth / 8;
    return image;
}

std::expected<std::optional<std::uint32_t>, std::string> png_pixel(const PngImage& image, std::uint32_t x,
                                                                   std::uint32_t y, std::uint64_t limit) {
    if (x >= image.width || y >= image.height) return std::nullopt;
    if (image.channels < 1 || image.channels > 4 || image.sample_bytes < 1 || image.sample_bytes > 2) {
        yat::panic("a PngImage not made by read_png");
    }
    if (image.data.size() <= 1) return std::unexpected("empty IDAT");
    const std::uint64_t need = YAT_TRY(bytes_through_row(image, y, limit));

    // The zlib header is skipped unchecked, and its checksum at the end never read.
    const auto compressed = std::span<const std::uint8_t>(image.data).subspan(2);
    auto rows = YAT_TRY(png::inflate(compressed, static_cast<std::size_t>(need)));
    if (rows.size() < need) return std::unexpected("short image data");

    // Rows are unfiltered in place, top down, so each row's "above" is already plain.
    const std::size_t pixel_bytes = std::size_t{image.channels} * image.sample_bytes;
    const std::size_t stride = static_cast<std::size_t>(need / (std::uint64_t{y} + 1));
    for (std::size_t row = 0; row <= y; ++row) {
        std::uint8_t* start = rows.data() + row * stride;
        const std::uint8_t* above = row == 0 ? nullptr : start - stride + 1;
        YAT_TRY_VOID(unfilter_row(start[0], {start + 1, stride - 1}, above, pixel_bytes));
    }

    // Only the high byte of a 16-bit sample counts.
    const std::uint8_t* pixel = rows.data() + std::size_t{y} * stride + 1 + std::size_t{x} * pixel_bytes;
    const auto sample = [&](unsigned channel) -> std::uint32_t { return pixel[channel * image.sample_bytes]; };
    std::uint32_t r = 0, g = 0, b = 0, a = 255;
    switch (image.channels) {
        case 1: r = g = b = sample(0); break;
        case 2: r = g = b = sample(0); a = sample(1); break;
        case 3: r = sample(0); g = sample(1); b = sample(2); break;
        default: r = sample(0); g = sample(1); b = sample(2); a = sample(3); break;
    }
    return r | g << 8 | b << 16 | a << 24;
}

}  // namespace yat::script
