/*
 * Builds PNG bytes from the inside out: deflate bits from BitWriter go into a zlib wrapper, that
 * into "IDAT" chunks, and those into a file. The framing does not check what it is given, so tests
 * can build headers and streams that no ordinary encoder would write. Two helpers lean on other
 * code instead: libpng writes valid filtered files, and zlib inflates the image data that read_png
 * collects. Failures to open, write, parse or inflate are thrown as std::runtime_error.
 */
#include "png_test_support.hpp"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "yat/script/png.hpp"

namespace yat::script::testing {
namespace {

void append_big_endian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The io pointer is the `out` vector that write_with_libpng registers, so it must outlive the
// writing.
void write_to_memory(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

}  // namespace

Bytes read_test_file(std::string_view name) {
    const std::string path = std::string(YAT_SCRIPT_TEST_DATA) + "/pngsuite/" + std::string(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes png_chunk(std::string_view type, std::span<const std::uint8_t> data) {
    Bytes chunk;
    append_big_endian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length; the second call continues from the
    // first one's result.
    auto crc = ::crc32(0, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
    crc = ::crc32(crc, data.data(), static_cast<uInt>(data.size()));
    append_big_endian(chunk, static_cast<std::uint32_t>(crc));
    return chunk;
}

Bytes png_header(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth, std::uint8_t colour_type,
                 std::uint8_t interlace) {
    Bytes data;
    append_big_endian(data, width);
    append_big_endian(data, height);
    data.insert(data.end(), {bit_depth, colour_type, 0, 0, interlace});
    return data;
}

Bytes png_file(std::span<const std::uint8_t> header, const std::vector<Bytes>& image_data) {
    Bytes file{137, 80, 78, 71, 13, 10, 26, 10};
    const auto add = [&](const Bytes& chunk) { file.insert(file.end(), chunk.begin(), chunk.end()); };
    add(png_chunk("IHDR", header));
    for (const auto& data : image_data) add(png_chunk("IDAT", data));
    add(png_chunk("IEND", {}));
    return file;
}

Bytes zlib_stream(std::span<const std::uint8_t> deflate_data) {
    // Read as one big-endian number, the two header bytes must divide by 31: 0x7801 is 30721 = 31
    // × 991.
    Bytes stream{0x78, 0x01};
    stream.insert(stream.end(), deflate_data.begin(), deflate_data.end());
    stream.insert(stream.end(), {0, 0, 0, 1});
    return stream;
}

BitWriter& BitWriter::field(std::uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        // A new byte starts only when a bit needs it. From empty, field(1, 1) then field(2, 2)
        // sets bits 0 and 2, giving the byte 5.
        if (used_ == 0) out_.push_back(0);
        out_.back() = static_cast<std::uint8_t>(out_.back() | ((value >> i) & 1) << used_);
        used_ = (used_ + 1) % 8;
    }
    return *this;
}

BitWriter& BitWriter::code(std::uint32_t code, unsigned length) {
    // `field` keeps only the lowest bit of each shifted value, so the code goes out from its top
    // bit down.
    for (unsigned i = length; i-- > 0;) field(code >> i, 1);
    return *this;
}

BitWriter& BitWriter::align() {
    // The unused bits are zero already, since each byte is pushed as 0; aligning twice adds
    // nothing.
    used_ = 0;
    return *this;
}

BitWriter& BitWriter::bytes(std::span<const std::uint8_t> data) {
    align();
    out_.insert(out_.end(), data.begin(), data.end());
    return *this;
}

Bytes BitWriter::finish() {
    align();
    return out_;
}

// Lengths may be 0 to 16, the range of the tables. Lengths {2, 1, 3, 3} give first codes 0, 2 and
// 6 for 1, 2 and 3 bits, so the symbols get 10, 0, 110 and 111 in binary.
std::vector<std::pair<std::uint32_t, unsigned>> canonical_codes(std::span<const std::uint8_t> lengths) {
    std::array<std::uint32_t, 17> count{};
    for (const auto length : lengths) ++count[length];
    // Symbols of length 0 have no code; counting them would shift every first code.
    count[0] = 0;
    std::array<std::uint32_t, 17> next{};
    for (unsigned bits = 1; bits <= 16; ++bits) next[bits] = (next[bits - 1] + count[bits - 1]) << 1;
    std::vector<std::pair<std::uint32_t, unsigned>> codes(lengths.size());
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] != 0) codes[symbol] = {next[lengths[symbol]]++, lengths[symbol]};
    }
    return codes;
}

void fixed_symbol(BitWriter& writer, unsigned symbol) {
    if (symbol < 144) writer.code(0x30 + symbol, 8);
    else if (symbol < 256) writer.code(0x190 + symbol - 144, 9);
    else if (symbol < 280) writer.code(symbol - 256, 7);
    else writer.code(0xC0 + symbol - 280, 8);
}

void dynamic_header(BitWriter& writer, bool final_block, unsigned literal_count, unsigned distance_count) {
    writer.field(final_block, 1).field(2, 2);
    // The counts are stored less their minimums, so literal_count must be at least 257 and
    // distance_count at least 1.
    writer.field(literal_count - 257, 5).field(distance_count - 1, 5).field(19 - 4, 4);
    // With equal lengths, canonical codes simply count up from 0, which makes each code its
    // symbol's value.
    for (int i = 0; i < 19; ++i) writer.field(5, 3);
}

void code_length_symbol(BitWriter& writer, unsigned symbol) { writer.code(symbol, 5); }

Bytes write_with_libpng(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth, std::uint8_t colour_type,
                        std::span<const std::uint8_t> rows, int filter) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    std::vector<png_bytep> row_pointers(height);
    // Needs a height above zero and rows of equal size without filter bytes.
    const std::size_t row_bytes = rows.size() / height;
    for (std::size_t y = 0; y < height; ++y) row_pointers[y] = const_cast<png_bytep>(rows.data() + y * row_bytes);
    // libpng reports errors by jumping back here; the vectors are built before this point, so the
    // jump skips no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the picture");
    }
    png_set_write_fn(png, &out, write_to_memory, flush_nothing);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
    png_set_IHDR(png, info, width, height, bit_depth, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_write_image(png, row_pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes inflated_image_data(std::span<const std::uint8_t> file) {
    const auto image = read_png(file);
    if (!image) throw std::runtime_error(image.error());
    Bytes out(std::size_t{1} << 20);
    // Capacity on the way in, inflated length on the way out; data beyond 1 MiB makes `uncompress`
    // fail.
    uLongf size = out.size();
    if (::uncompress(out.data(), &size, image->data.data(), image->data.size()) != Z_OK)
        throw std::runtime_error("zlib cannot inflate the image data");
    out.resize(size);
    return out;
}

}  // namespace yat::script::testing
