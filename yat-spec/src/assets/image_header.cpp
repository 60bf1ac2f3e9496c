/*
 * Recognises an image format from its leading bytes and reads the width and height straight from
 * the header, without decoding pixels. image_size asks image_format first and then picks the
 * reader for that format; formats without a reader, such as TIFF and HEIF, give no size. Lengths
 * are checked before bytes are read, so a truncated header yields nullopt instead of a read past
 * the end.
 */
#include "yat/spec/image_header.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "assets/byte_order.hpp"

namespace yat::spec {
namespace {

using detail::be16;
using detail::be32;
using detail::Bytes;
using detail::le16;
using detail::le24;
using detail::le32;
using Size = std::pair<std::uint32_t, std::uint32_t>;

bool has_at(Bytes b, std::size_t offset, std::string_view text) noexcept {
    return b.size() >= offset + text.size() && std::memcmp(b.data() + offset, text.data(), text.size()) == 0;
}

// Walks the markers after the two-byte SOI until a frame header gives the size. Each turn needs
// nine bytes, enough to cover the width at pos + 7 and pos + 8.
std::optional<Size> jpeg_size(Bytes b) noexcept {
    std::size_t pos = 2;
    while (pos + 9 <= b.size()) {
        if (b[pos] != 0xFF) {
            ++pos;
            continue;
        }
        const std::uint8_t marker = b[pos + 1];
        if (marker == 0xFF) {  // fill byte: the next FF starts the marker
            ++pos;
        } else if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {  // no segment
            pos += 2;
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // C4, C8 and CC lie in the same range but are not frame headers. Height is stored
            // before width, hence the order of the offsets.
            return Size{be16(b, pos + 7), be16(b, pos + 5)};
        } else {
            // The length field counts its own two bytes but not the marker: a length of 16 moves
            // pos by 18.
            pos += 2 + be16(b, pos + 2);
        }
    }
    return std::nullopt;
}

std::optional<Size> webp_size(Bytes b) noexcept {
    if (b.size() < 16 || !has_at(b, 12, "VP8")) return std::nullopt;
    if (has_at(b, 12, "VP8 ") && b.size() >= 30) return Size{le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
    if (has_at(b, 12, "VP8L") && b.size() >= 25) {
        // Both sizes are stored minus one in 14 bits each: bits equal to 3 mean width 4 and height
        // 1.
        const std::uint32_t bits = le32(b, 21);
        return Size{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    if (has_at(b, 12, "VP8X") && b.size() >= 30) return Size{le24(b, 24) + 1, le24(b, 27) + 1};
    return std::nullopt;
}

// A top-down bitmap has a negative height; the magnitude of INT32_MIN needs 64 bits.
std::uint32_t magnitude(std::uint32_t raw) noexcept {
    return static_cast<std::uint32_t>(std::llabs(static_cast<long long>(static_cast<std::int32_t>(raw))));
}

}  // namespace

ImageFormat image_format(Bytes b) noexcept {
    static constexpr std::uint8_t png_signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 8 && std::memcmp(b.data(), png_signature, 8) == 0) return ImageFormat::Png;
    if (b.size() < 3) return b.size() == 2 && has_at(b, 0, "BM") ? ImageFormat::Bmp : ImageFormat::Unrecognised;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageFormat::Jpeg;
    if (has_at(b, 0, "GIF87a") || has_at(b, 0, "GIF89a")) return ImageFormat::Gif;
    if (has_at(b, 0, "BM")) return ImageFormat::Bmp;
    if (b.size() < 4) return ImageFormat::Unrecognised;
    // The explicit length 4 keeps the embedded zero byte, at which a view of the plain literal
    // would end.
    if (has_at(b, 0, std::string_view("II*\0", 4)) || has_at(b, 0, std::string_view("MM\0*", 4))) return ImageFormat::Tiff;
    if (has_at(b, 0, "RIFF")) {
        if (b.size() < 12) return ImageFormat::Unrecognised;
        if (has_at(b, 8, "WEBP")) return ImageFormat::WebP;
    }
    if (has_at(b, 4, "ftyp")) {
        for (std::string_view brand : {"mif1", "msf1", "heic", "heix"})
            if (has_at(b, 8, brand)) return ImageFormat::Heif;
    }
    return ImageFormat::Unrecognised;
}

std::optional<Size> image_size(Bytes b) noexcept {
    switch (image_format(b)) {
    case ImageFormat::Png:
        if (b.size() < 24) return std::nullopt;
        return Size{be32(b, 16), be32(b, 20)};
    case ImageFormat::Jpeg:
        return jpeg_size(b);
    case ImageFormat::WebP:
        return webp_size(b);
    case ImageFormat::Gif:
        if (b.size() < 10) return std::nullopt;
        return Size{le16(b, 6), le16(b, 8)};
    case ImageFormat::Bmp:
        if (b.size() < 26) return std::nullopt;
        return Size{magnitude(le32(b, 18)), magnitude(le32(b, 22))};
    default:
        return std::nullopt;
    }
}

}  // namespace yat::spec
