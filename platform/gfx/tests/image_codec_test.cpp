/*
 * Sends pixels out through encode_png or write_png and compares them once libpng or the codec
 * itself has read them back. Damaged inputs are made by editing valid encoded bytes: png_claiming
 * rewrites a PNG header, truncated cuts a file short, and a JPEG from solid_jpeg has its frame
 * width overwritten. Refusals are checked by kind and, where a row gives one, by message. The last
 * test decodes nothing and checks which URIs become paths.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <jpeglib.h>
#undef TRUE
#undef FALSE

#include "yat/platform/gfx/image_codec.hpp"
#include "yat/spec/assets.hpp"
#include "yat/testing/temp_dir.hpp"

namespace gfx = yat::platform::gfx;
using Kind = gfx::ImageError::Kind;

namespace {

// The file's RGBA bytes as libpng reads them, with the header fields the writer promised.
struct Read {
    std::vector<std::uint8_t> rgba;
    int bit_depth, colour_type, interlace;
};
// Decodes with libpng itself, so a mistake shared by the codec's own encoder and decoder would
// still show. Signature, length and type take 16 bytes and the two sides 8 more, which puts the
// depth at 24; at() throws on a shorter file.
Read read_back(const std::vector<std::uint8_t>& png) {
    // IHDR's data follows the signature, length and type: width, height, depth, colour, compression, filter, interlace.
    Read r{{}, png.at(24), png.at(25), png.at(28)};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // Has to be set between the two calls: PNG_IMAGE_SIZE works out the buffer from it, at four
    // bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    r.rgba.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, r.rgba.data(), 0, nullptr));
    return r;
}

TEST(ImageCodec, PngIsStraightRgbaRoundedFromPremultiplied) {
    struct Row {
        std::uint32_t premultiplied;
        std::array<std::uint8_t, 4> rgba;
    } rows[] = {
        {0x00000000, {0, 0, 0, 0}},
        {0xFFFF3366, {0xFF, 0x33, 0x66, 0xFF}},
        {0x80400000, {128, 0, 0, 128}},       // (64·255 + 64) / 128
        {0x80808080, {255, 255, 255, 128}},
        {0x01010000, {255, 0, 0, 1}},
        {0x03010203, {85, 170, 255, 3}},      // (1·255 + 1) / 3, (2·255 + 1) / 3, (3·255 + 1) / 3
        {0x7F3F1F0F, {126, 62, 30, 127}},   // (63·255 + 63) / 127 = 126.99: rounded down, never up past the colour
        {0xC8646432, {128, 128, 64, 200}},    // (100·255 + 100) / 200 = 128, (50·255 + 100) / 200 = 64
    };
    gfx::Surface surface(std::size(rows), 1);
    for (std::size_t i = 0; i < std::size(rows); ++i) surface.pixels()[i] = rows[i].premultiplied;
    auto png = gfx::encode_png(surface);
    ASSERT_TRUE(png);
    Read r = read_back(*png);
    EXPECT_EQ(r.bit_depth, 8);
    EXPECT_EQ(r.colour_type, 6);  // RGBA
    EXPECT_EQ(r.interlace, 0);
    for (std::size_t i = 0; i < std::size(rows); ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(r.rgba[i * 4 + c], rows[i].rgba[c]) << "row " << i << " channel " << c;
    // Opaque pixels, and every pixel whose straight form is exact, come back unchanged.
    auto back = gfx::decode_image(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), static_cast<int>(std::size(rows)));
    // Row 6 is not exact and still survives: 126·127/255 = 62.75 goes back to 63, where dropping
    // the fraction would give 62.
    for (std::size_t i : {0u, 1u, 2u, 6u}) EXPECT_EQ(back->pixels()[i], rows[i].premultiplied) << i;
}

TEST(ImageCodec, WritesAndLoadsFiles) {
    yat::testing::TempDir dir;
    gfx::Surface surface(3, 2);
    for (std::size_t i = 0; i < 6; ++i) surface.pixels()[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 40);
    ASSERT_TRUE(gfx::write_png(surface, dir.path() / "a.png"));
    auto loaded = gfx::load_image(dir.path() / "a.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pixels(), surface.pixels());
    EXPECT_EQ(gfx::load_image(dir.path() / "missing.png").error().kind, Kind::unreadable);
    EXPECT_EQ(gfx::write_png(surface, dir.path() / "no" / "such" / "a.png").error().kind, Kind::unwritable);
    EXPECT_EQ(gfx::encode_png(gfx::Surface(0, 5)).error().kind, Kind::unwritable);
}

// A valid one-pixel PNG whose header then claims another size, with its checksum mended.
std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = gfx::encode_png(gfx::Surface(1, 1)).value();
    // PNG stores integers high byte first: 16385 is 0x4001 and becomes 0, 0, 0x40, 1.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    // Comes after both sizes are written. The checksum covers the chunk's type and data, 4 + 13
    // bytes from offset 12, and is stored behind them at 29; a stale one could get the file
    // refused before its size is judged.
    put(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

std::vector<std::uint8_t> truncated(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// 8001 by 8000 keeps both sides under 16384 and fails on the product alone, while 16384 by 1
// passes both limits and fails for want of data, since the file still holds one pixel. Cutting the
// PNG at 40 bytes keeps its signature and header, which end at 33, so it is still recognised as a
// PNG.
TEST(ImageCodec, DecodingRefusesOversizedAndDamagedImages) {
    struct Row {
        std::string name;
        std::vector<std::uint8_t> bytes;
        Kind kind;
        std::string message;
    } rows[] = {
        {"too wide", png_claiming(16385, 1), Kind::too_large, "the image is 16385 by 1 pixels; a side may have at most 16384"},
        {"too tall", png_claiming(1, 16385), Kind::too_large, "the image is 1 by 16385 pixels; a side may have at most 16384"},
        {"too many pixels", png_claiming(8001, 8000), Kind::too_large, "the image has 64008000 pixels; at most 64000000 are read"},
        {"largest side, data missing", png_claiming(16384, 1), Kind::malformed, ""},
        {"not an image", {'G', 'I', 'F', '8', '9', 'a'}, Kind::unknown_format, "neither a PNG nor a JPEG image"},
        {"empty", {}, Kind::unknown_format, "neither a PNG nor a JPEG image"},
        {"truncated PNG", truncated(png_claiming(1, 1), 40), Kind::malformed, ""},
        {"truncated JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16}, Kind::malformed, ""},
    };
    for (const Row& row : rows) {
        auto image = gfx::decode_image(row.bytes);
        ASSERT_FALSE(image) << row.name;
        EXPECT_EQ(image.error().kind, row.kind) << row.name << ": " << image.error().message;
        if (!row.message.empty()) {
            EXPECT_EQ(image.error().message, row.message) << row.name;
        }
    }
    // The same helper with the true size must decode, which shows that rewriting the header is not
    // itself what the rows above fail on.
    EXPECT_TRUE(gfx::decode_image(png_claiming(1, 1)));
}

// libjpeg fixes the order of calls: the error manager before the create call, the size and colour
// space before the defaults, and the quality after them.
std::vector<std::uint8_t> solid_jpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Given a null buffer and size 0, libjpeg allocates the output itself. Both variables are
    // final once jpeg_finish_compress has run, and freeing the buffer is left to the caller.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // The last argument forces baseline tables, so the frame header carries the marker FF C0 that
    // the test below searches for.
    jpeg_set_quality(&info, 100, 1);
    jpeg_start_compress(&info, 1);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

TEST(ImageCodec, JpegsDecodeOpaque) {
    auto image = gfx::decode_image(solid_jpeg(17, 9, 0x20, 0x80, 0xE0));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width(), 17);
    EXPECT_EQ(image->height(), 9);
    gfx::Color c = image->color_at(16, 8);
    EXPECT_EQ(c.a, 255);
    EXPECT_NEAR(c.r, 0x20, 3);
    EXPECT_NEAR(c.g, 0x80, 3);
    EXPECT_NEAR(c.b, 0xE0, 3);

    // The frame header claims 20000 columns: refused before any row is decoded.
    std::vector<std::uint8_t> wide = solid_jpeg(8, 8, 0, 0, 0);
    // After the two marker bytes come two of length, one of precision and two of height, then the
    // width at i + 7 and i + 8, high byte first: 20000 is 0x4E20. The loop's bound keeps both
    // writes inside the vector.
    for (std::size_t i = 0; i + 8 < wide.size(); ++i)
        if (wide[i] == 0xFF && wide[i + 1] == 0xC0) {
            wide[i + 7] = 20000 >> 8;
            wide[i + 8] = 20000 & 0xFF;
            break;
        }
    auto refused = gfx::decode_image(wide);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Kind::too_large);
    EXPECT_EQ(refused.error().message, "the image is 20000 by 8 pixels; a side may have at most 16384");
}

TEST(ImageCodec, ImageUrisResolveUnderTheExecutablesFolder) {
    auto dir = yat::spec::executable_dir();
    ASSERT_TRUE(dir);
    EXPECT_EQ(gfx::resolve_image_uri("ms-appx:///Assets/a.png").value(), *dir / "Assets/a.png");
    EXPECT_EQ(gfx::resolve_image_uri("MS-APPX:///x.jpg").value(), *dir / "x.jpg");
    EXPECT_EQ(gfx::resolve_image_uri("file:///tmp/a.png").value(), std::filesystem::path("/tmp/a.png"));
    EXPECT_EQ(gfx::resolve_image_uri("/tmp/b.png").value(), std::filesystem::path("/tmp/b.png"));
    EXPECT_FALSE(gfx::resolve_image_uri("ms-appx:///../secret.png"));
    // The first .. cancels the folder a and the second climbs out, so looking for a leading ..
    // would not be enough.
    EXPECT_FALSE(gfx::resolve_image_uri("ms-appx:///a/../../secret.png"));
    EXPECT_FALSE(gfx::resolve_image_uri("https://example.com/a.png"));
}

}  // namespace
