// The decoder against libpng on the PngSuite pictures and on files with damage that
// the decoder never looks at.
#include <gtest/gtest.h>

#include "png_test_support.hpp"
#include "yat/script/png.hpp"

namespace yat::script {
namespace {

using testing::read_test_file;
using testing::read_with_libpng;

// Compares the given pixels of `name` with libpng's reading.
void expect_same_pixels(const std::string& name, bool every_pixel) {
    SCOPED_TRACE(name);
    const auto file = read_test_file(name);
    const auto reference = read_with_libpng(file);
    ASSERT_TRUE(reference) << "libpng refuses it";
    const auto image = read_png(file);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, reference->width);
    ASSERT_EQ(image->height, reference->height);
    const auto check = [&](std::uint32_t x, std::uint32_t y) {
        const auto pixel = png_pixel(*image, x, y);
        ASSERT_TRUE(pixel) << pixel.error() << " at (" << x << ", " << y << ")";
        ASSERT_TRUE(pixel->has_value()) << "(" << x << ", " << y << ")";
        EXPECT_EQ(**pixel, reference->at(x, y)) << std::hex << "(" << std::dec << x << ", " << y << ")";
    };
    for (std::uint32_t y = 0; y < image->height; ++y) {
        if (every_pixel) {
            for (std::uint32_t x = 0; x < image->width; ++x) check(x, y);
        } else if (y % 7 == 0 || y == image->height - 1) {
            // Large enough that every pixel would be slow (each one inflates the rows
            // above it): both edges and a few in between, on every seventh row.
            for (const std::uint32_t x : {0u, y % image->width, image->width / 2, image->width - 1}) check(x, y);
        }
    }
    const auto outside = png_pixel(*image, image->width, 0);
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->has_value());
}

TEST(PngSuite, EveryPixelEqualsLibpngs) {
    for (const char* name : {"basn0g08.png", "basn0g16.png", "basn2c08.png", "basn2c16.png", "basn4a08.png",
                             "basn4a16.png", "basn6a08.png", "basn6a16.png", "ftbbn2c16.png", "ftbrn2c08.png",
                             "ftbwn0g16.png", "ftp0n0g08.png", "ftp0n2c08.png", "gray-gradient.png"}) {
        expect_same_pixels(name, true);
    }
}

TEST(PngSuite, DamageOutsideTheImageDataIsNotSeen) {
    // Wrong chunk CRCs, no "IEND", an "IEND" without its CRC, a wrong zlib checksum.
    for (const char* name : {"invalid-crc32.png", "invalid-noend.png", "invalid-trunc.png", "invalid-zlib.png"}) {
        expect_same_pixels(name, false);
    }
}

TEST(PngSuite, UnsupportedFormatsAreRefusedByName) {
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"basn3p08.png", "PNG color type 3"},
        {"basn0g01.png", "PNG bit depth 1"},
        {"basn0g02.png", "PNG bit depth 2"},
        {"basn0g04.png", "PNG bit depth 4"},
        // Interlacing is checked first: this one is a 4-bit palette picture too.
        {"basn3p04-31i.png", "interlaced PNG"},
        {"gray-gradient.interlaced.png", "interlaced PNG"},
    };
    for (const auto& c : cases) {
        const auto image = read_png(read_test_file(c.name));
        ASSERT_FALSE(image) << c.name;
        EXPECT_EQ(image.error(), c.error) << c.name;
    }
}

}  // namespace
}  // namespace yat::script
