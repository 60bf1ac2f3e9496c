// Building and reading PNG files for the decoder's tests: chunk and zlib framing,
// a bit writer for hand-made deflate streams, and libpng as the reference reader
// and as a writer of filtered files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/script/testing/reference_png.hpp"

namespace yat::script::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes read_test_file(std::string_view name);  // from tests/data/pngsuite

// A chunk as a file holds it: length, type, data and a CRC.
Bytes png_chunk(std::string_view type, std::span<const std::uint8_t> data);
Bytes png_header(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth, std::uint8_t colour_type,
                 std::uint8_t interlace = 0);
// The signature, an "IHDR" with `header`'s data, one "IDAT" per entry of `image_data`
// and an "IEND".
Bytes png_file(std::span<const std::uint8_t> header, const std::vector<Bytes>& image_data);
// A zlib stream around raw deflate data, with a checksum that is never read.
Bytes zlib_stream(std::span<const std::uint8_t> deflate_data);

// Deflate's bit order: fields least significant bit first, Huffman codes most
// significant bit first.
class BitWriter {
public:
    BitWriter& field(std::uint32_t value, unsigned count);
    BitWriter& code(std::uint32_t code, unsigned length);
    // Fills the current byte with zeros.
    BitWriter& align();
    BitWriter& bytes(std::span<const std::uint8_t> data);
    Bytes finish();

private:
    Bytes out_;
    unsigned used_ = 0;  // bits used in the last byte of out_, 0 when it is full or there is none
};

// The canonical code of each symbol (code, length), as deflate assigns them.
std::vector<std::pair<std::uint32_t, unsigned>> canonical_codes(std::span<const std::uint8_t> lengths);
// A fixed-code block's code for a literal/length symbol.
void fixed_symbol(BitWriter& writer, unsigned symbol);
// A dynamic block's header up to its code lengths: the given counts, and a
// code-length code in which every symbol 0-18 has the 5-bit code of its own value.
void dynamic_header(BitWriter& writer, bool final_block, unsigned literal_count, unsigned distance_count);
void code_length_symbol(BitWriter& writer, unsigned symbol);

// libpng's writing with one filter type for every row (PNG_FILTER_NONE ... PNG_FILTER_PAETH);
// `rows` holds the samples, 16-bit ones big-endian.
Bytes write_with_libpng(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth, std::uint8_t colour_type,
                        std::span<const std::uint8_t> rows, int filter);

// The image data of a file, inflated by zlib: each row's filter byte and the row.
Bytes inflated_image_data(std::span<const std::uint8_t> file);

}  // namespace yat::script::testing
