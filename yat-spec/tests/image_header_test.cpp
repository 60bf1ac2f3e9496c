/*
 * Checks that an image's format and pixel size are read from its first bytes alone. The builders
 * make headers with just the fields that are read and leave most others zero, so none of them is a
 * complete picture. Format and size are separate answers: a file can be recognised while its size
 * stays unknown, because it is cut short or its format gives none. The second test cuts headers at
 * every length to find where each answer appears.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/spec/image_header.hpp"

namespace {

using namespace yat::spec;
using namespace std::literals;
using Bytes = std::vector<std::uint8_t>;
using Size = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

// Takes a view, so zero bytes inside a literal survive only when the caller passes a length or the
// sv suffix; a plain literal would end at the first one.
Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
// Writes the low n bytes of v, highest first, into space that must already exist: 0x0102 with n =
// 2 gives 01 02.
void put_be(Bytes& b, std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (n - 1 - i)));
}
// The same with the lowest byte first. An n of 3 serves the 24-bit fields of extended WebP.
void put_le(Bytes& b, std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes png(std::uint32_t w, std::uint32_t h, std::size_t size = 24) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Grows to at least 24 first so that both writes stay inside, then cuts to the wanted size.
    // With 23, the last byte of the height is lost.
    b.resize(std::max<std::size_t>(size, 24));
    put_be(b, 16, w, 4);
    put_be(b, 20, h, 4);
    b.resize(size);
    return b;
}

// SOI, an APP0 segment, fill bytes, a restart marker, then the frame header.
Bytes jpeg(std::uint8_t sof, std::uint16_t w, std::uint16_t h) {
    // The segment length 6 counts its own two bytes plus "JFIF". The stray 00 12 after it must be
    // skipped to reach the next marker. 0xC4 lies among the frame header codes but is a table
    // segment, here empty, so it must not be taken for the frame.
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F', 0x00, 0x12, 0xFF, 0xFF, 0xD0, 0xFF, 0xC4, 0x00, 0x02};
    const std::size_t frame = b.size();
    b.insert(b.end(), {0xFF, sof, 0x00, 0x11, 0x08, 0, 0, 0, 0, 0x03, 0, 0});
    // Height is stored before width. The frame starts at 19, so the width ends at byte 28, the
    // size_end used in the truncation test.
    put_be(b, frame + 5, h, 2);
    put_be(b, frame + 7, w, 2);
    return b;
}

Bytes webp(std::string_view chunk, std::size_t size) {
    Bytes b = bytes("RIFF\0\0\0\0WEBP"sv);
    // The chunk name is copied to bytes 12 to 15, so size must be at least 16.
    b.resize(size);
    std::copy(chunk.begin(), chunk.end(), b.begin() + 12);
    return b;
}

Bytes bmp(std::int32_t w, std::int32_t h) {
    Bytes b = bytes("BM");
    b.resize(26);
    // The casts keep the bit pattern of negative values, which BMP uses for rows stored top to
    // bottom.
    put_le(b, 18, static_cast<std::uint32_t>(w), 4);
    put_le(b, 22, static_cast<std::uint32_t>(h), 4);
    return b;
}

TEST(ImageHeader, FormatsAndSizes) {
    Bytes vp8 = webp("VP8 ", 30);
    put_le(vp8, 26, 0xC000 | 640, 2);  // the top two bits are the scale
    put_le(vp8, 28, 480, 2);
    Bytes vp8l = webp("VP8L", 25);
    vp8l[20] = 0x2F;
    // Lossless WebP packs width - 1 into the low 14 bits and height - 1 into the next 14, so 299
    // and 399 mean 300 by 400.
    put_le(vp8l, 21, (399u << 14) | 299u, 4);
    Bytes vp8x = webp("VP8X", 30);
    // The extended form also stores one less than the size, in three bytes each: 4999 means 5000.
    put_le(vp8x, 24, 4999, 3);
    put_le(vp8x, 27, 2999, 3);
    Bytes gif = bytes("GIF89a");
    gif.resize(10);
    put_le(gif, 6, 33, 2);
    put_le(gif, 8, 44, 2);
    Bytes cut = jpeg(0xC0, 10, 20);
    // Cuts 31 bytes to 27, so the height is whole but the second byte of the width is gone.
    cut.resize(cut.size() - 4);
    // The literal is split because the "f" of "ftyp" would otherwise join the hex escape.
    Bytes heif = bytes("\0\0\0\x18" "ftypheic"sv);

    // A negative BMP height counts by its magnitude. That of INT32_MIN is 2147483648, which fits
    // only the unsigned result.
    struct Case {
        const char* name;
        Bytes data;
        ImageFormat format;
        Size size;
    } cases[] = {
        {"png", png(800, 600), ImageFormat::Png, {{800, 600}}},
        {"png of 23 bytes", png(800, 600, 23), ImageFormat::Png, std::nullopt},
        {"baseline jpeg", jpeg(0xC0, 1024, 768), ImageFormat::Jpeg, {{1024, 768}}},
        {"progressive jpeg", jpeg(0xC2, 64, 32), ImageFormat::Jpeg, {{64, 32}}},
        {"jpeg cut before its frame", cut, ImageFormat::Jpeg, std::nullopt},
        {"lossy webp", vp8, ImageFormat::WebP, {{640, 480}}},
        {"lossless webp", vp8l, ImageFormat::WebP, {{300, 400}}},
        {"extended webp", vp8x, ImageFormat::WebP, {{5000, 3000}}},
        {"webp with unknown chunk", webp("ABCD", 30), ImageFormat::WebP, std::nullopt},
        {"gif", gif, ImageFormat::Gif, {{33, 44}}},
        {"top-down bmp", bmp(640, -480), ImageFormat::Bmp, {{640, 480}}},
        {"bmp with the most negative height", bmp(1, INT32_MIN), ImageFormat::Bmp, {{1, 2147483648u}}},
        {"two bytes BM", bytes("BM"), ImageFormat::Bmp, std::nullopt},
        {"short bmp", bytes("BM0123456789"), ImageFormat::Bmp, std::nullopt},
        {"tiff", bytes(std::string_view("II*\0\x08\0\0\0", 8)), ImageFormat::Tiff, std::nullopt},
        {"big-endian tiff", bytes(std::string_view("MM\0*", 4)), ImageFormat::Tiff, std::nullopt},
        {"heif", heif, ImageFormat::Heif, std::nullopt},
        {"short riff", bytes("RIFF\0\0\0\0WEB"sv), ImageFormat::Unrecognised, std::nullopt},
        {"riff that is not webp", bytes("RIFF\0\0\0\0WAVEfmt "sv), ImageFormat::Unrecognised, std::nullopt},
        {"empty", {}, ImageFormat::Unrecognised, std::nullopt},
        {"one byte", {0xFF}, ImageFormat::Unrecognised, std::nullopt},
        {"text", bytes("hello world"), ImageFormat::Unrecognised, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image_format(c.data), c.format) << c.name;
        EXPECT_EQ(image_size(c.data), c.size) << c.name;
    }
}

// Every prefix of every fixture: the format once its signature is whole, the size
// once the bytes that hold it are there, and nothing before (the sanitizer build
// also checks that no read goes past the prefix).
TEST(ImageHeader, TruncatedInputsStayInBounds) {
    // The extended WebP is left all zero after its chunk name, so its stored sizes of 0 read as 1
    // by 1.
    const struct {
        const char* name;
        Bytes full;
        ImageFormat format;
        std::size_t signature;  // bytes that tell the format
        std::size_t size_end;   // bytes up to the end of the last size field
        Size size;
    } cases[] = {
        {"png", png(1, 2), ImageFormat::Png, 8, 24, {{1, 2}}},
        {"progressive jpeg", jpeg(0xC2, 3, 4), ImageFormat::Jpeg, 3, 28, {{3, 4}}},
        {"extended webp", webp("VP8X", 30), ImageFormat::WebP, 12, 30, {{1, 1}}},
        {"bmp", bmp(5, 6), ImageFormat::Bmp, 2, 26, {{5, 6}}},
    };
    for (const auto& c : cases) {
        for (std::size_t n = 0; n <= c.full.size(); ++n) {
            // Each prefix is its own vector of exactly n bytes, not a view into the full data, so
            // a read past the end leaves the allocation.
            const std::vector<std::uint8_t> prefix(c.full.begin(), c.full.begin() + n);
            EXPECT_EQ(image_format(prefix), n >= c.signature ? c.format : ImageFormat::Unrecognised)
                << c.name << " cut to " << n;
            EXPECT_EQ(image_size(prefix), n >= c.size_end ? c.size : std::nullopt) << c.name << " cut to " << n;
        }
    }
}

}  // namespace
