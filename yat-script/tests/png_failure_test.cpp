// Every failure the decoder reports, each from a hand-made file, and the rules of
// its chunk walk.
#include <gtest/gtest.h>

#include "png/huffman.hpp"
#include "png_test_support.hpp"
#include "yat/base/panic.hpp"
#include "yat/script/png.hpp"

namespace yat::script {
namespace {

using testing::BitWriter;
using testing::Bytes;
using testing::code_length_symbol;
using testing::dynamic_header;
using testing::fixed_symbol;
using testing::png_chunk;
using testing::png_file;
using testing::png_header;

// The eight bytes every PNG file starts with. Cases that put their chunks together by hand begin
// with them; the others leave that to png_file.
const Bytes signature{137, 80, 78, 71, 13, 10, 26, 10};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// An 8-bit grey picture whose image data is a zlib header and `deflate_data`, with
// nothing after it: a checksum would be read as more deflate data.
Bytes grey_picture(std::uint32_t width, std::uint32_t height, const Bytes& deflate_data) {
    return png_file(png_header(width, height, 8, 0), {concat({{0x78, 0x01}, deflate_data})});
}

// png_pixel's answer as text: the error, "none", or the pixel in hex.
std::string pixel_of(const Bytes& file, std::uint32_t x, std::uint32_t y) {
    // The prefix keeps a file that could not be read apart from a pixel that could not be decoded,
    // so a case expecting a pixel error cannot pass because of a broken file. The two dereferences
    // go through the result and then the optional inside it. Eight hex digits and the terminator
    // fit in the buffer; the top two digits are alpha, so an opaque grey of 7 reads "ff070707".
    const auto image = read_png(file);
    if (!image) return "read_png: " + image.error();
    const auto pixel = png_pixel(*image, x, y);
    if (!pixel) return pixel.error();
    if (!pixel->has_value()) return "none";
    char text[16];
    std::snprintf(text, sizeof text, "%08x", **pixel);
    return text;
}

// A stored block holding `bytes`.
Bytes stored(const Bytes& bytes, bool final_block = true) {
    // A stored block gives its length as 16 bits, low byte first, followed by the same bits
    // inverted: two bytes of data give 02 00 fd ff. The cast keeps only 16 bits, so `bytes` may
    // hold at most 65535.
    const auto length = static_cast<std::uint16_t>(bytes.size());
    const Bytes header{static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                       static_cast<std::uint8_t>(~length), static_cast<std::uint8_t>(~length >> 8)};
    // The final flag and the two-bit type 0 come first; deflate then skips to the next byte
    // boundary, where the length starts.
    return BitWriter().field(final_block, 1).field(0, 2).bytes(header).bytes(bytes).finish();
}

// A dynamic block whose literal/length code gives symbols 256 and 257 one bit each
// and whose distance code has the given lengths; it then sends length symbol 257.
BitWriter length_then_distance(const Bytes& distance_lengths) {
    // With one bit each, canonical order gives 256 the code 0 and 257 the code 1. The block is
    // left open right after the length symbol, so the caller decides which distance bits follow,
    // and no literal has been written by then.
    BitWriter writer;
    dynamic_header(writer, true, 258, static_cast<unsigned>(distance_lengths.size()));
    for (int symbol = 0; symbol < 256; ++symbol) code_length_symbol(writer, 0);
    code_length_symbol(writer, 1);
    code_length_symbol(writer, 1);
    for (const auto length : distance_lengths) code_length_symbol(writer, length);
    writer.code(1, 1);  // 257: a length of 3
    return writer;
}

// Some files break more than one rule and so fix the order of the checks: the interlaced palette
// picture is reported as interlaced, and the 1-bit palette picture by its colour type and not its
// depth. A header behind IEND counts as missing because the walk ends there.
TEST(PngFailures, ReadingTheFile) {
    const auto header = png_header(1, 1, 8, 0);
    const auto ihdr = png_chunk("IHDR", header);
    const auto idat = png_chunk("IDAT", Bytes{0x78, 0x01});
    const struct {
        const char* what;
        Bytes file;
        const char* error;
    } cases[] = {
        {"empty", {}, "not a PNG"},
        {"seven signature bytes", Bytes(signature.begin(), signature.end() - 1), "not a PNG"},
        {"wrong signature", concat({{137, 80, 78, 71, 13, 10, 26, 11}, ihdr}), "not a PNG"},
        {"chunk data past the end", concat({signature, {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1}}),
         "truncated PNG chunk"},
        {"twelve header bytes", concat({signature, png_chunk("IHDR", Bytes(header.begin(), header.end() - 1))}),
         "short IHDR"},
        {"signature only", signature, "no IHDR"},
        {"header after IEND", concat({signature, png_chunk("IEND", {}), ihdr}), "no IHDR"},
        {"interlaced palette", png_file(png_header(1, 1, 1, 3, 1), {}), "interlaced PNG"},
        {"1-bit palette", png_file(png_header(1, 1, 1, 3), {}), "PNG color type 3"},
        {"colour type 7", png_file(png_header(1, 1, 8, 7), {}), "PNG color type 7"},
        {"1-bit grey", png_file(png_header(1, 1, 1, 0), {}), "PNG bit depth 1"},
        {"12-bit truecolour", png_file(png_header(1, 1, 12, 2), {}), "PNG bit depth 12"},
    };
    for (const auto& c : cases) {
        const auto image = read_png(c.file);
        ASSERT_FALSE(image) << c.what;
        EXPECT_EQ(image.error(), c.error) << c.what;
    }
}

// The picture's only row is filter type 0 and the sample 0x42, hence ff424242 throughout. The
// first of the two headers describes an interlaced palette picture, which would be refused on its
// own, so the checks must apply to the header that is left when the walk ends. Fewer than eight
// bytes cannot hold a chunk's length and type, and a final chunk whose data is complete is
// accepted without its four CRC bytes.
TEST(PngFailures, ChunkWalk) {
    const Bytes one_grey_pixel = testing::zlib_stream(stored({0, 0x42}));
    const auto ihdr = png_chunk("IHDR", png_header(1, 1, 8, 0));
    const auto idat = png_chunk("IDAT", one_grey_pixel);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"plain", concat({signature, ihdr, idat, png_chunk("IEND", {})})},
        {"other chunks skipped", concat({signature, png_chunk("PLTE", Bytes{1, 2, 3}), ihdr, png_chunk("tEXt", {}),
                                         idat, png_chunk("IEND", {})})},
        {"a later header wins", concat({signature, png_chunk("IHDR", png_header(9, 9, 1, 3, 1)), ihdr, idat})},
        {"seven bytes left end the walk", concat({signature, ihdr, idat, Bytes(7, 0xff)})},
        {"last chunk without CRC", concat({signature, ihdr, Bytes(idat.begin(), idat.end() - 4)})},
        {"a bad chunk after IEND", concat({signature, ihdr, idat, png_chunk("IEND", {}), {0, 0, 1, 0, 'I', 'D'}})},
    };
    for (const auto& c : cases) EXPECT_EQ(pixel_of(c.file, 0, 0), "ff424242") << c.what;
}

// Position is checked before the image data, so a point outside gives "none" even where there is
// nothing to inflate. One byte of data counts as empty, as it cannot hold the two-byte zlib
// header. Rows are undone from the top down to the requested one: a bad filter in row 1 leaves row
// 0 readable, while one in row 0 also fails row 1, although row 1 has filter 0.
TEST(PngFailures, ReadingAPixel) {
    const Bytes no_idat = png_file(png_header(2, 1, 8, 0), {});
    const Bytes one_byte = png_file(png_header(2, 1, 8, 0), {{0x78}});
    const struct {
        const char* what;
        Bytes file;
        std::uint32_t x, y;
        const char* answer;
    } cases[] = {
        {"no image data", no_idat, 0, 0, "empty IDAT"},
        {"one byte of image data", one_byte, 1, 0, "empty IDAT"},
        {"outside wins over empty", one_byte, 2, 0, "none"},
        {"outside below", one_byte, 0, 1, "none"},
        {"stream ends before the row", grey_picture(1, 2, stored({0, 1, 0})), 0, 1, "short image data"},
        {"filter 5", grey_picture(1, 1, stored({5, 0})), 0, 0, "PNG filter 5"},
        {"filter 5 below the pixel's row", grey_picture(1, 2, stored({0, 7, 5, 0})), 0, 0, "ff070707"},
        {"filter 5 above the pixel's row", grey_picture(1, 2, stored({5, 7, 0, 0})), 0, 1, "PNG filter 5"},
    };
    for (const auto& c : cases) EXPECT_EQ(pixel_of(c.file, c.x, c.y), c.answer) << c.what;
}

// Each pair puts one field just outside its range, 1 to 4 channels or 1 to 2 bytes a sample, and
// keeps the other valid. The point lies inside the picture and the data is a zlib header with an
// empty fixed block, so the layout alone is at fault. It ends in a panic and not an error value,
// because no input file leads to it.
TEST(PngFailures, AnImageThatReadPngCannotMakeIsAProgrammingError) {
    for (const auto& [channels, sample_bytes] : {std::pair{0, 1}, {5, 1}, {4, 0}, {4, 3}}) {
        const PngImage image{.data = {0x78, 0x01, 0x03, 0x00},
                             .width = 1,
                             .height = 1,
                             .channels = static_cast<std::uint8_t>(channels),
                             .sample_bytes = static_cast<std::uint8_t>(sample_bytes)};
        EXPECT_THROW((void)png_pixel(image, 0, 0), yat::Panic) << channels << " channels of " << sample_bytes;
    }
}

TEST(PngFailures, Inflate) {
    BitWriter fixed_cut;
    fixed_cut.field(1, 1).field(1, 2);
    fixed_symbol(fixed_cut, 0);  // 11 bits: the padding holds 5 bits of the next code

    // The block declares four bytes and brings two. Two would be enough for a 1x1 grey picture, so
    // the expected error shows that the declared length is held against the input before anything
    // is served from it.
    BitWriter stored_long;
    stored_long.field(1, 1).field(0, 2).bytes(Bytes{4, 0, 0xfb, 0xff, 0, 1});

    // Symbol 16 repeats the length before it, and here it is the first one sent, so there is
    // nothing to repeat.
    BitWriter no_previous;
    dynamic_header(no_previous, true, 257, 1);
    code_length_symbol(no_previous, 16);
    no_previous.field(0, 2);

    BitWriter past_the_count;  // 257 + 1 lengths declared, 276 sent
    dynamic_header(past_the_count, true, 257, 1);
    code_length_symbol(past_the_count, 18);
    // Symbol 18 stands for 11 zero lengths plus the value of its seven-bit field: 11 + 127 = 138,
    // and twice that is 276.
    past_the_count.field(127, 7);
    code_length_symbol(past_the_count, 18);
    past_the_count.field(127, 7);

    BitWriter no_code_length_code;  // every code-length code length 0, then 16 bits
    // The fields are the final flag, type 2, the two counts at their minimum of 257 and 1, and a
    // count of four code-length codes, whose three-bit lengths are the 12 zero bits. The last 16
    // bits give the decoder something to read, so it reports a bad code and not the end of the
    // data.
    no_code_length_code.field(1, 1).field(2, 2).field(0, 5).field(0, 5).field(0, 4).field(0, 12).field(0, 16);

    // A single distance length of zero may be declared as long as no copy needs it, but here a
    // length symbol has already been sent. The 16 bits exceed the longest code of 15, so again the
    // input does not run out first.
    auto no_distance_code = length_then_distance({0});
    no_distance_code.field(0, 16);

    // The fixed code also assigns bits to 286 and 287, which have no length, so the symbol decodes
    // and is refused only afterwards. The literal in front supplies the filter byte.
    const auto bad_length = [](unsigned symbol) {
        BitWriter writer;
        writer.field(1, 1).field(1, 2);
        fixed_symbol(writer, 0);
        fixed_symbol(writer, symbol);
        return writer.finish();
    };
    // Thirty-two lengths of 5 fill the code completely, so each symbol's code is its own number.
    // Symbols 30 and 31 therefore decode, but no distance belongs to them.
    const auto bad_distance = [](unsigned symbol) {
        auto writer = length_then_distance(Bytes(32, 5));
        writer.code(symbol, 5);
        return writer.finish();
    };

    BitWriter before_start;  // one byte written, then a copy from two bytes back
    before_start.field(1, 1).field(1, 2);
    fixed_symbol(before_start, 0);
    fixed_symbol(before_start, 257);
    before_start.code(1, 5);

    const struct {
        const char* what;
        Bytes deflate_data;
        const char* error;
    } cases[] = {
        {"nothing after the zlib header", {}, "deflate data ran out"},
        {"cut inside a code", fixed_cut.finish(), "deflate data ran out"},
        {"block type 3", BitWriter().field(1, 1).field(3, 2).finish(), "bad deflate block type"},
        {"stored header cut", BitWriter().field(1, 1).field(0, 2).bytes(Bytes{2, 0, 0xfd}).finish(),
         "short stored block"},
        {"stored data cut", stored_long.finish(), "short stored block"},
        {"16 first", no_previous.finish(), "repeat with no previous length"},
        {"18 past the count", past_the_count.finish(), "too many code lengths"},
        {"no code-length code", no_code_length_code.finish(), "bad Huffman code"},
        {"no distance code", no_distance_code.finish(), "bad Huffman code"},
        {"length symbol 286", bad_length(286), "bad length code"},
        {"length symbol 287", bad_length(287), "bad length code"},
        {"distance symbol 30", bad_distance(30), "bad distance code"},
        {"distance symbol 31", bad_distance(31), "bad distance code"},
        {"distance before the start", before_start.finish(), "distance before the start"},
    };
    // A 1x1 grey picture needs two inflated bytes, the filter type and the sample, so each stream
    // has to fail before it has yielded both.
    for (const auto& c : cases) EXPECT_EQ(pixel_of(grey_picture(1, 1, c.deflate_data), 0, 0), c.error) << c.what;
}

TEST(PngFailures, HuffmanSymbolPastTheList) {
    // Canonical decoding of any lengths stays within the symbols built from them,
    // so only a table that disagrees with itself reaches this guard.
    png::HuffmanCode code;
    // The counts promise two one-bit codes while the list holds one symbol. The set bit is code 1,
    // which points at index 1, one past the end.
    code.counts[1] = 2;
    code.symbols[0] = 7;
    code.symbol_count = 1;
    const Bytes one_bit_set{0x01};
    png::BitReader reader(one_bit_set);
    const auto symbol = png::decode_symbol(reader, code);
    ASSERT_FALSE(symbol);
    EXPECT_EQ(symbol.error(), "bad Huffman symbol");
}

// Two readers run over the same bytes, one for each way of decoding. If the table took the wrong
// number of bits for a code, the readers would drift apart and a later symbol would differ, so
// comparing symbols also checks how much was consumed.
TEST(PngFailures, HuffmanLookupReadsAsBitByBit) {
    // Complete, incomplete and over-subscribed codes: the same symbols and the same
    // failure with the lookup table as without it, where every code is read bit by bit.
    std::uint32_t seed = 1;
    // The fixed seed makes every run the same, so the round number in a failure is enough to find
    // the case again. The shift drops the low bits, which repeat with short periods in a generator
    // of this kind.
    const auto next_random = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 200; ++round) {
        Bytes lengths(1 + next_random() % 40);
        const unsigned longest = 1 + next_random() % 15;
        // Zero, meaning a symbol without a code, can come up as well, and nothing makes the
        // lengths fit together; that is how incomplete and over-subscribed codes arise.
        for (auto& length : lengths) length = static_cast<std::uint8_t>(next_random() % (longest + 1));
        const auto with_lookup = png::build_huffman_code(lengths);
        auto bit_by_bit = with_lookup;
        // Emptying the table in a copy leaves the counts and symbols the same on both sides, so
        // the lookup is the only difference.
        bit_by_bit.lookup = {};
        Bytes input(1 + next_random() % 24);
        for (auto& byte : input) byte = static_cast<std::uint8_t>(next_random());
        png::BitReader fast(input);
        png::BitReader slow(input);
        // Each decoded symbol takes at least one bit and the input is at most 24 bytes, so the
        // loop ends with an error, which is compared before leaving.
        for (;;) {
            const auto expected = png::decode_symbol(slow, bit_by_bit);
            const auto symbol = png::decode_symbol(fast, with_lookup);
            ASSERT_EQ(symbol, expected) << "round " << round;
            if (!symbol) break;
        }
    }
}

TEST(PngFailures, OnlyTheStreamUpToThePixelsRowIsRead) {
    // Row 0 in a block of its own, then damage: a block of type 3 or a bad symbol
    // right after row 0's bytes in the same block.
    const Bytes type_3_after = concat({stored({0, 9}, false), BitWriter().field(1, 1).field(3, 2).finish()});
    BitWriter symbol_after;
    symbol_after.field(1, 1).field(1, 2);
    // Literals 0 and 9 complete row 0; 286 is a symbol with no length and stands where row 1
    // should begin.
    for (const unsigned symbol : {0u, 9u, 286u}) fixed_symbol(symbol_after, symbol);
    const std::pair<Bytes, std::string> cases[] = {{type_3_after, "bad deflate block type"},
                                                   {symbol_after.finish(), "bad length code"}};
    for (const auto& [data, row_1_error] : cases) {
        const auto file = grey_picture(1, 2, data);
        EXPECT_EQ(pixel_of(file, 0, 0), "ff090909") << row_1_error;
        EXPECT_EQ(pixel_of(file, 0, 1), row_1_error);
    }
}

// Deflate sends both sets of lengths as one sequence, so a repeat may run over the border between
// them. A decoder that read them as two separate lists would misread this header. The two distance
// codes of 2 bits also leave half the code space unused, which must be accepted.
TEST(PngFailures, RepeatAcrossTheLiteralAndDistanceLengths) {
    // Literal/length lengths: 0, 'A', 256 and 257 of 2 bits; the 16 that gives 257
    // its length also gives the two distance codes theirs.
    BitWriter writer;
    dynamic_header(writer, true, 258, 2);
    for (unsigned symbol = 0; symbol < 257; ++symbol) {
        code_length_symbol(writer, symbol == 0 || symbol == 'A' || symbol == 256 ? 2 : 0);
    }
    // The last length sent was the 2 of symbol 256. Repeating it three times covers 257 and
    // distances 0 and 1, which brings the total to 258 + 2.
    code_length_symbol(writer, 16);
    writer.field(0, 2);  // three more of 2 bits
    // Codes: 0 → 00, 'A' → 01, 256 → 10, 257 → 11; distance 0 (one back) → 00.
    writer.code(0b00, 2).code(0b01, 2).code(0b11, 2).code(0b00, 2).code(0b10, 2);
    const auto file = grey_picture(4, 1, writer.finish());  // "\0A" then "AAA" copied
    // Pixel 0 is the literal 'A' and pixel 3 the end of the copy. With a distance of one and a
    // length of three, the copy reads bytes it has just written, so it has to go byte by byte from
    // the front.
    EXPECT_EQ(pixel_of(file, 0, 0), "ff414141");
    EXPECT_EQ(pixel_of(file, 3, 0), "ff414141");
}

}  // namespace
}  // namespace yat::script
