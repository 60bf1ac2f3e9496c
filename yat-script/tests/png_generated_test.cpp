// The decoder on files made by zlib and libpng: every kind of deflate block in one
// stream, image data split over chunks, each row filter, and streams that end early.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <set>

#include "png_test_support.hpp"
#include "yat/script/png.hpp"

namespace yat::script {
namespace {

using testing::Bytes;
using testing::png_file;
using testing::png_header;

// Deterministic bytes drawn from `values`.
Bytes pattern(std::size_t size, std::initializer_list<std::uint8_t> values, std::uint32_t seed) {
    // An initializer list has no indexing, hence the copy. Drawing from a few values makes repeats
    // likely, and the same seed gives the same bytes on each run.
    const std::vector<std::uint8_t> choices(values);
    Bytes out(size);
    for (auto& byte : out) {
        seed = seed * 1103515245u + 12345u;
        byte = choices[(seed >> 16) % choices.size()];
    }
    return out;
}

// RGBA 8-bit rows, each behind filter type 0.
Bytes unfiltered_rows(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    Bytes rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        // The seed moves with the row, so rows get different content and a pixel taken from the
        // wrong row is likely to show.
        const auto row = pattern(std::size_t{width} * 4, {0x10, 0x20, 0x30, 0x40, 0xff}, seed + y);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

std::uint32_t rgba_at(const Bytes& rows, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    // A row takes four bytes a pixel plus its filter byte. With a width of 5, pixel (2, 1) starts
    // at 1 * 21 + 1 + 2 * 4 = 30. Red ends up in the lowest byte and alpha in the highest, the
    // layout png_pixel is compared against.
    const std::uint8_t* p = rows.data() + std::size_t{y} * (std::size_t{width} * 4 + 1) + 1 + std::size_t{x} * 4;
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}

struct Compression {
    int level;
    int strategy;
};

// A zlib stream of `rows`, `row_bytes` at a time, switching the compression before
// each piece in turn through `compressions`; a switch ends the block under way.
Bytes deflate_rows(const Bytes& rows, std::size_t row_bytes, const std::vector<Compression>& compressions) {
    z_stream stream{};
    // Fifteen window bits ask for the zlib wrapper that image data needs. `compressions` must not
    // be empty, since its first entry sets up the stream.
    EXPECT_EQ(deflateInit2(&stream, compressions[0].level, Z_DEFLATED, 15, 8, compressions[0].strategy), Z_OK);
    // Room for twice the input and some more, so no call stops for lack of output and one call for
    // each piece takes all of it.
    Bytes out(rows.size() * 2 + 1024);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    for (std::size_t at = 0, piece = 0; at < rows.size(); at += row_bytes, ++piece) {
        const auto& compression = compressions[piece % compressions.size()];
        if (piece != 0) {
            // This has to come before the new piece is handed over: zlib compresses what it
            // already holds with the old settings first, so input set earlier would go out under
            // the wrong ones. Piece 0 needs no switch, as it uses the settings from the start.
            EXPECT_EQ(deflateParams(&stream, compression.level, compression.strategy), Z_OK);
        }
        stream.next_in = const_cast<Bytef*>(rows.data() + at);
        stream.avail_in = static_cast<uInt>(std::min(row_bytes, rows.size() - at));
        EXPECT_EQ(deflate(&stream, Z_NO_FLUSH), Z_OK);
    }
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The type of each deflate block of a zlib stream, in order. zlib's inflate stops
// before each block header when asked to; the header's three bits are the next
// ones after the bits it has used.
std::vector<int> block_types(const Bytes& zlib_data) {
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    stream.next_in = const_cast<Bytef*>(zlib_data.data());
    stream.avail_in = static_cast<uInt>(zlib_data.size());
    // The inflated bytes are of no interest, so the same buffer is overwritten on each round.
    Bytes sink(1 << 16);
    std::vector<int> types;
    for (;;) {
        stream.next_out = sink.data();
        stream.avail_out = static_cast<uInt>(sink.size());
        const int result = inflate(&stream, Z_BLOCK);
        if (result == Z_STREAM_END || result != Z_OK) break;
        // zlib adds 128 to data_type when it stops at a block boundary, which includes the point
        // right after the zlib header, and 64 while it is in the last block. Both together mean
        // that the last block has ended and no header follows.
        const bool before_header = (stream.data_type & 128) != 0 && (stream.data_type & 64) == 0;
        if (!before_header || stream.avail_in == 0) continue;
        const unsigned unused = stream.data_type & 7;
        std::uint32_t next_bits = stream.next_in[0];
        // The low three bits of data_type count the bits still unused in the byte read last, and
        // those come first. With two unused, that byte's top two bits become bits 0 and 1, and the
        // next byte follows from bit 2 up.
        if (unused != 0) next_bits = (stream.next_in[-1] >> (8 - unused)) | next_bits << unused;
        // Bit 0 is the final flag; the two bits above it are the type.
        types.push_back(static_cast<int>((next_bits >> 1) & 3));
    }
    inflateEnd(&stream);
    return types;
}

// Every pixel of `file` against the RGBA rows it was made from.
void expect_pixels(const Bytes& file, const Bytes& rows, std::uint32_t width, std::uint32_t height) {
    // A failed ASSERT leaves only this helper, so a caller that loops goes on with its next case.
    const auto image = read_png(file);
    ASSERT_TRUE(image) << image.error();
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto pixel = png_pixel(*image, x, y);
            ASSERT_TRUE(pixel) << pixel.error() << " at (" << x << ", " << y << ")";
            ASSERT_EQ(**pixel, rgba_at(rows, width, x, y)) << "(" << x << ", " << y << ")";
        }
    }
}

TEST(PngGenerated, StoredFixedAndDynamicBlocksInOneStream) {
    constexpr std::uint32_t width = 64, height = 9;
    const auto rows = unfiltered_rows(width, height, 7);
    // Each piece is one row of 257 bytes, so the nine rows go through the three settings three
    // times. Level 0 stores, Z_FIXED uses the fixed code, and level 9 is free to choose.
    const auto data = deflate_rows(rows, width * 4 + 1,
                                   {{0, Z_DEFAULT_STRATEGY}, {6, Z_FIXED}, {9, Z_DEFAULT_STRATEGY}});
    const auto types = block_types(data);
    // zlib picks the block type itself at level 9, so this makes sure that all three kinds really
    // occur before the pixels are compared.
    EXPECT_EQ(std::set<int>(types.begin(), types.end()), (std::set<int>{0, 1, 2}));
    expect_pixels(png_file(png_header(width, height, 8, 6), {data}), rows, width, height);
}

TEST(PngGenerated, ImageDataSplitAtEveryOffset) {
    constexpr std::uint32_t width = 5, height = 4;
    const auto rows = unfiltered_rows(width, height, 3);
    const auto data = deflate_rows(rows, rows.size(), {{9, Z_DEFAULT_STRATEGY}});
    // Both ends are included, so either chunk may be empty, and a split at 1 falls between the two
    // bytes of the zlib header.
    for (std::size_t split = 0; split <= data.size(); ++split) {
        SCOPED_TRACE(split);
        const Bytes first(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(split));
        const Bytes second(data.begin() + static_cast<std::ptrdiff_t>(split), data.end());
        expect_pixels(png_file(png_header(width, height, 8, 6), {first, second}), rows, width, height);
    }
    std::vector<Bytes> byte_chunks;
    // With one byte a chunk, hardly anything the decoder reads lies within a single chunk.
    for (const auto byte : data) byte_chunks.push_back({byte});
    expect_pixels(png_file(png_header(width, height, 8, 6), byte_chunks), rows, width, height);
}

TEST(PngGenerated, EachFilterAtEachSampleSize) {
    // Few sample values, so that Paeth meets each of its ties and Average sums past 255.
    const struct {
        std::uint8_t bit_depth, colour_type, channels;
    } formats[] = {{8, 6, 4}, {16, 6, 4}, {8, 0, 1}, {16, 4, 2}, {16, 2, 3}};
    const struct {
        int flag, type;
    } filters[] = {{PNG_FILTER_NONE, 0}, {PNG_FILTER_SUB, 1}, {PNG_FILTER_UP, 2}, {PNG_FILTER_AVG, 3},
                   {PNG_FILTER_PAETH, 4}};
    constexpr std::uint32_t width = 7, height = 6;
    for (const auto& format : formats) {
        for (const auto& filter : filters) {
            SCOPED_TRACE(::testing::Message() << "depth " << int{format.bit_depth} << ", colour type "
                                              << int{format.colour_type} << ", filter " << filter.type);
            // Seven RGB pixels of 16 bits take 7 * 3 * 16 / 8 = 42 bytes. The filter byte is not
            // part of this and is added where the inflated rows are indexed.
            const std::size_t row_bytes = std::size_t{width} * format.channels * format.bit_depth / 8;
            const auto samples =
                pattern(row_bytes * height, {0, 1, 2, 3, 4, 127, 128, 253, 254, 255}, filter.type);
            const auto file = testing::write_with_libpng(width, height, format.bit_depth, format.colour_type,
                                                         samples, filter.flag);
            // Inflates the file again to confirm that libpng put the requested filter on each row;
            // without that, a format could pass while its filter was never tried.
            const auto plain = testing::inflated_image_data(file);
            ASSERT_EQ(plain.size(), (row_bytes + 1) * height);
            for (std::uint32_t y = 0; y < height; ++y) ASSERT_EQ(plain[y * (row_bytes + 1)], filter.type) << y;

            const auto image = read_png(file);
            ASSERT_TRUE(image) << image.error();
            const std::size_t sample_bytes = format.bit_depth / 8;
            for (std::uint32_t y = 0; y < height; ++y) {
                for (std::uint32_t x = 0; x < width; ++x) {
                    // The high byte of each sample, grey spread to R, G and B.
                    const std::uint8_t* p = samples.data() + y * row_bytes + x * format.channels * sample_bytes;
                    // PNG stores 16-bit samples high byte first, so the first byte of a sample is
                    // the one kept, and the low byte is dropped without rounding.
                    const auto sample = [&](unsigned i) -> std::uint32_t { return p[i * sample_bytes]; };
                    const std::uint32_t grey = sample(0);
                    // Three or four channels are colour, one or two are grey, and an even count
                    // carries alpha last. Formats without alpha must come out opaque, hence the
                    // 255.
                    const std::uint32_t expected =
                        format.channels >= 3
                            ? sample(0) | sample(1) << 8 | sample(2) << 16 |
                                  (format.channels == 4 ? sample(3) : 255) << 24
                            : grey | grey << 8 | grey << 16 | (format.channels == 2 ? sample(1) : 255) << 24;
                    const auto pixel = png_pixel(*image, x, y);
                    ASSERT_TRUE(pixel) << pixel.error();
                    ASSERT_EQ(**pixel, expected) << "(" << x << ", " << y << ")";
                }
            }
        }
    }
}

TEST(PngGenerated, StreamFinishedAfterSomeRows) {
    constexpr std::uint32_t width = 6, height = 8, rows_sent = 3;
    const auto rows = unfiltered_rows(width, height, 11);
    // Three whole rows of 25 bytes. The stream made from them is properly finished, so it is too
    // short for the picture but not damaged.
    const Bytes first_rows(rows.begin(), rows.begin() + rows_sent * (width * 4 + 1));
    const auto image = read_png(png_file(png_header(width, height, 8, 6),
                                         {deflate_rows(first_rows, first_rows.size(), {{6, Z_DEFAULT_STRATEGY}})}));
    ASSERT_TRUE(image);
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto pixel = png_pixel(*image, width - 1, y);
        // The last pixel of each row is asked for, so a row counts as available only when it is
        // there to its end. Later rows report short image data, a different error from that of a
        // stream cut off inside a block.
        if (y < rows_sent) {
            ASSERT_TRUE(pixel) << pixel.error();
            EXPECT_EQ(**pixel, rgba_at(rows, width, width - 1, y));
        } else {
            ASSERT_FALSE(pixel) << y;
            EXPECT_EQ(pixel.error(), "short image data");
        }
    }
}

// Inflates the same half stream with zlib to learn how many bytes it can yield, then expects the
// decoder to serve exactly the rows that fit in that many and to refuse the others.
TEST(PngGenerated, StreamCutInsideABlock) {
    constexpr std::uint32_t width = 16, height = 32;
    const auto rows = unfiltered_rows(width, height, 5);
    for (const auto& compression : {Compression{6, Z_FIXED}, Compression{9, Z_DEFAULT_STRATEGY}}) {
        SCOPED_TRACE(compression.strategy);
        const auto data = deflate_rows(rows, rows.size(), {compression});
        // With a single block, cutting the data in half is sure to fall inside it and not between
        // two blocks.
        ASSERT_EQ(block_types(data).size(), 1u);
        const Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(data.size() / 2));

        // What zlib makes of the same bytes.
        z_stream stream{};
        ASSERT_EQ(inflateInit(&stream), Z_OK);
        Bytes out(rows.size());
        stream.next_in = const_cast<Bytef*>(cut.data());
        stream.avail_in = static_cast<uInt>(cut.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        // zlib hands out all it can and reports Z_OK for the progress made, even though the stream
        // has no end.
        ASSERT_EQ(inflate(&stream, Z_SYNC_FLUSH), Z_OK);
        const std::size_t inflated = stream.total_out;
        inflateEnd(&stream);

        const auto image = read_png(png_file(png_header(width, height, 8, 6), {cut}));
        ASSERT_TRUE(image);
        std::uint32_t rows_served = 0;
        for (std::uint32_t y = 0; y < height; ++y) {
            const auto pixel = png_pixel(*image, 0, y);
            // Row y needs all bytes up to its own end, at 65 a row. If 200 bytes came out, rows 0
            // to 2 would end at 195 and be served, while row 3 would need 260.
            if ((y + 1) * (width * 4 + 1) <= inflated) {
                ASSERT_TRUE(pixel) << pixel.error() << " in row " << y;
                EXPECT_EQ(**pixel, rgba_at(rows, width, 0, y));
                ++rows_served;
            } else {
                ASSERT_FALSE(pixel) << y;
                EXPECT_EQ(pixel.error(), "deflate data ran out");
            }
        }
        // Both outcomes must have occurred, or the cut would have tested only one side of the
        // boundary.
        EXPECT_GT(rows_served, 0u);
        EXPECT_LT(rows_served, height);
    }
}

}  // namespace
}  // namespace yat::script
