/*
 * Turns raw deflate data into bytes, one block at a time. inflate reads each block's final flag
 * and type, then hands the body to a plain copy or to the symbol loop, which runs with either the
 * fixed codes or codes read from the block itself. One BitReader and one output vector serve the
 * whole run: the reader keeps its place in the input from block to block, and copies may reach
 * back into output of earlier blocks. A failure comes back as a message, without the output
 * decoded so far.
 */
#include "png/inflate.hpp"

#include <algorithm>
#include <array>

#include "png/bit_reader.hpp"
#include "png/huffman.hpp"
#include "yat/base/try.hpp"

namespace yat::script::png {
namespace {

// Bounds only the memory reserved up front, at 64 MiB, so that a huge limit costs nothing before
// data has been decoded. The output can still grow past it.
constexpr std::size_t reserve_at_most = std::size_t{64} * 1024 * 1024;

// Length symbols 257-285 and distance symbols 0-29: base value and extra bits.
constexpr std::array<std::uint16_t, 29> length_base{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Both length tables are indexed by symbol minus 257. Symbol 266 gives index 9: base 13 and one
// extra bit, so a length of 13 or 14.
constexpr std::array<std::uint8_t, 29> length_extra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> distance_base{1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                                      33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                                      1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> distance_extra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The order in which a dynamic block sends the code lengths of its code-length code.
constexpr std::array<std::uint8_t, 19> code_length_order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                         11, 4,  12, 3, 13, 2, 14, 1, 15};

// The literals code also carries the end-of-block symbol 256 and the length symbols; distances is
// consulted only after a length.
struct BlockCodes {
    HuffmanCode literals;
    HuffmanCode distances;
};

// A count of 0 reads nothing and gives 0, so symbols without extra bits need no case of their own.
std::expected<std::uint32_t, std::string> read_bits(BitReader& reader, unsigned count) {
    const auto value = reader.bits(count);
    if (!value) return std::unexpected("deflate data ran out");
    return *value;
}

// Built on the first call and shared by later ones. Only 30 distance codes of 5 bits are defined,
// so the bit patterns 30 and 31 match no code and make decode_symbol fail.
const BlockCodes& fixed_codes() {
    static const BlockCodes codes = [] {
        std::array<std::uint8_t, 288> literals{};
        std::fill(literals.begin(), literals.begin() + 144, 8);
        std::fill(literals.begin() + 144, literals.begin() + 256, 9);
        std::fill(literals.begin() + 256, literals.begin() + 280, 7);
        std::fill(literals.begin() + 280, literals.end(), 8);
        std::array<std::uint8_t, 30> distances{};
        distances.fill(5);
        return BlockCodes{build_huffman_code(literals), build_huffman_code(distances)};
    }();
    return codes;
}

std::expected<BlockCodes, std::string> read_dynamic_codes(BitReader& reader) {
    const unsigned literal_count = YAT_TRY(read_bits(reader, 5)) + 257;   // up to 288, taken as read
    const unsigned distance_count = YAT_TRY(read_bits(reader, 5)) + 1;    // up to 32
    const unsigned code_length_count = YAT_TRY(read_bits(reader, 4)) + 4;
    std::array<std::uint8_t, 19> code_length_lengths{};
    for (unsigned i = 0; i < code_length_count; ++i) {
        // Entries not sent keep length 0, which means the symbol has no code.
        code_length_lengths[code_length_order[i]] = static_cast<std::uint8_t>(YAT_TRY(read_bits(reader, 3)));
    }
    const auto code_length_code = build_huffman_code(code_length_lengths);

    // One list for both codes: a repeat may run from the literal lengths into the
    // distance lengths.
    std::array<std::uint8_t, max_code_symbols> lengths{};
    // At most 288 + 32 = 320, exactly the size of lengths, so index stays within the array while
    // it is below total.
    const unsigned total = literal_count + distance_count;
    unsigned index = 0;
    while (index < total) {
        const unsigned symbol = YAT_TRY(decode_symbol(reader, code_length_code));
        if (symbol < 16) {
            lengths[index++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        // Symbols 17 and 18 keep this 0 and write runs of symbols without a code; only 16 copies
        // the previous length.
        std::uint8_t length = 0;
        unsigned repeat = 0;
        if (symbol == 16) {
            if (index == 0) return std::unexpected("repeat with no previous length");
            length = lengths[index - 1];
            repeat = 3 + YAT_TRY(read_bits(reader, 2));
        } else if (symbol == 17) {
            repeat = 3 + YAT_TRY(read_bits(reader, 3));
        } else {
            repeat = 11 + YAT_TRY(read_bits(reader, 7));
        }
        // Must come before the fill, which has no bounds check. With total 260 and index 255, a
        // repeat of 5 just fits and 6 is an error.
        if (index + repeat > total) return std::unexpected("too many code lengths");
        std::fill_n(lengths.begin() + index, repeat, length);
        index += repeat;
    }
    const std::span<const std::uint8_t> all(lengths.data(), total);
    return BlockCodes{build_huffman_code(all.first(literal_count)), build_huffman_code(all.subspan(literal_count))};
}

std::expected<void, std::string> inflate_stored(BitReader& reader, std::vector<std::uint8_t>& out) {
    reader.align_to_byte();
    // take_bytes does not check its count, so both size tests have to come before the calls they
    // cover.
    if (reader.bytes_left() < 4) return std::unexpected("short stored block");
    const auto header = reader.take_bytes(4);
    // The complement that follows the length is not compared: only the length is used.
    const std::size_t length = header[0] | (header[1] << 8);
    if (reader.bytes_left() < length) return std::unexpected("short stored block");
    const auto bytes = reader.take_bytes(length);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return {};
}

std::expected<void, std::string> inflate_codes(BitReader& reader, const BlockCodes& codes,
                                               std::vector<std::uint8_t>& out, std::size_t limit) {
    // Reaching the limit ends the block early, with the reader still inside it. That is harmless
    // because inflate tests the same limit and reads no further block.
    while (out.size() < limit) {
        const unsigned symbol = YAT_TRY(decode_symbol(reader, codes.literals));
        if (symbol < 256) {
            out.push_back(static_cast<std::uint8_t>(symbol));
            continue;
        }
        if (symbol == 256) return {};
        const unsigned length_symbol = symbol - 257;
        // The fixed code can yield 286 and 287, which have no table entry and are refused here.
        if (length_symbol >= length_base.size()) return std::unexpected("bad length code");
        const std::size_t length =
            length_base[length_symbol] + YAT_TRY(read_bits(reader, length_extra[length_symbol]));
        const unsigned distance_symbol = YAT_TRY(decode_symbol(reader, codes.distances));
        if (distance_symbol >= distance_base.size()) return std::unexpected("bad distance code");
        const std::size_t distance =
            distance_base[distance_symbol] + YAT_TRY(read_bits(reader, distance_extra[distance_symbol]));
        // Keeps the subtraction below from wrapping; a distance equal to the output size is
        // allowed and starts at the first byte.
        if (distance > out.size()) return std::unexpected("distance before the start");
        // Byte by byte: a distance shorter than the length repeats the bytes just written.
        const std::size_t from = out.size() - distance;
        // Indexes stay valid when push_back moves the storage. If the output ends in "ab",
        // distance 2 and length 5 append "ababa".
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint8_t byte = out[from + i];
            out.push_back(byte);
        }
    }
    return {};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> inflate(std::span<const std::uint8_t> data,
                                                              std::size_t limit) {
    BitReader reader(data);
    std::vector<std::uint8_t> out;
    out.reserve(std::min(limit, reserve_at_most));
    // A limit of 0 returns an empty result without reading any input.
    while (out.size() < limit) {
        const bool final_block = YAT_TRY(read_bits(reader, 1)) != 0;
        switch (YAT_TRY(read_bits(reader, 2))) {
            case 0:
                YAT_TRY_VOID(inflate_stored(reader, out));
                break;
            case 1:
                YAT_TRY_VOID(inflate_codes(reader, fixed_codes(), out, limit));
                break;
            case 2: {
                const auto codes = YAT_TRY(read_dynamic_codes(reader));
                YAT_TRY_VOID(inflate_codes(reader, codes, out, limit));
                break;
            }
            default:
                return std::unexpected("bad deflate block type");
        }
        if (final_block) break;
    }
    return out;
}

}  // namespace yat::script::png
