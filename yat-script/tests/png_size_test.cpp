// A header can describe a picture far larger than its file: the bytes a pixel
// needs are worked out in 64 bits, checked for overflow and against the limit
// before any buffer exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "png_test_support.hpp"
#include "yat/script/png.hpp"

namespace {

// The largest request made through operator new on this thread while armed.
thread_local bool allocations_watched = false;
thread_local std::size_t largest_allocation = 0;

}  // namespace

// Replaced for this test executable so that the tests below can see the sizes
// asked for. Every form that pairs with the replaced deletes is replaced too: the
// sanitizer's own nothrow or array new (a stable sort's buffer is one) would
// otherwise be released with `free`.
// Every new above is malloc and every delete free, which the optimizer's
// new/delete pairing check cannot see through once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (allocations_watched) largest_allocation = std::max(largest_allocation, size);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace yat::script {
namespace {

using testing::Bytes;

// A picture of the given header whose image data holds a stored block of `rows`.
PngImage picture(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth, std::uint8_t colour_type,
                 const Bytes& rows = {0, 0}) {
    const auto length = static_cast<std::uint16_t>(rows.size());
    Bytes deflate_data{1, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                       static_cast<std::uint8_t>(~length), static_cast<std::uint8_t>(~length >> 8)};
    deflate_data.insert(deflate_data.end(), rows.begin(), rows.end());
    const auto header = testing::png_header(width, height, bit_depth, colour_type);
    auto image = read_png(testing::png_file(header, {testing::zlib_stream(deflate_data)}));
    if (!image) throw std::runtime_error(image.error());
    return *image;
}

TEST(PngSize, HugePicturesAreRefusedBeforeAnyAllocation) {
    const struct {
        const char* what;
        PngImage image;
        std::uint32_t x, y;
    } cases[] = {
        // (y + 1) × (row bytes + 1) passes 2^64 here.
        {"4294967295 × 4294967295 16-bit RGBA, last row", picture(0xFFFFFFFF, 0xFFFFFFFF, 16, 6), 0, 0xFFFFFFFE},
        {"4294967295 × 4294967295 16-bit RGBA, first row", picture(0xFFFFFFFF, 0xFFFFFFFF, 16, 6), 0xFFFFFFFE, 0},
        {"width 2^31 RGBA, row 0", picture(0x80000000, 1, 8, 6), 0, 0},
        // One row of 2^29 + 1 bytes: just above 512 MiB.
        {"width 2^29 grey, row 0", picture(1u << 29, 1, 8, 0), 0, 0},
    };
    for (const auto& c : cases) {
        largest_allocation = 0;
        allocations_watched = true;
        const auto pixel = png_pixel(c.image, c.x, c.y);
        allocations_watched = false;
        ASSERT_FALSE(pixel) << c.what;
        EXPECT_EQ(pixel.error(), "PNG too large") << c.what;
        EXPECT_LT(largest_allocation, 4096u) << c.what;
    }
}

TEST(PngSize, TheLimitBoundsTheBytesUpToThePixelsRow) {
    // Nine grey pixels a row: ten bytes with the filter byte.
    Bytes rows;
    for (std::uint8_t y = 0; y < 10; ++y) {
        rows.push_back(0);
        for (std::uint8_t x = 0; x < 9; ++x) rows.push_back(static_cast<std::uint8_t>(y * 16 + x));
    }
    const auto image = picture(9, 10, 8, 0, rows);
    const auto at_limit = png_pixel(image, 8, 9, 100);
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(**at_limit, 0xff989898u);
    const auto over = png_pixel(image, 8, 9, 99);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "PNG too large");
    const auto earlier_row = png_pixel(image, 8, 8, 99);
    ASSERT_TRUE(earlier_row) << earlier_row.error();
    EXPECT_EQ(**earlier_row, 0xff888888u);
}

TEST(PngSize, TheDefaultLimitAdmitsExactly512MiB) {
    // 2^29 − 1 grey pixels and a filter byte fill the limit: the reading goes on
    // and finds the data short.
    const auto pixel = png_pixel(picture((1u << 29) - 1, 1, 8, 0), 0, 0);
    ASSERT_FALSE(pixel);
    EXPECT_EQ(pixel.error(), "short image data");
}

}  // namespace
}  // namespace yat::script
