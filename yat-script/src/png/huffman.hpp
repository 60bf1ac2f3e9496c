// Canonical Huffman codes as deflate builds them from a list of code lengths: the
// count of codes of each length and the symbols in code order. Building checks
// nothing (an over-subscribed or incomplete set of lengths is taken as it is), so
// decoding never trusts the table: an index past the symbol list is an error, not
// a read.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "png/bit_reader.hpp"

namespace yat::script::png {

inline constexpr unsigned max_code_bits = 15;
// 288 literal/length codes and 32 distance codes at most.
inline constexpr unsigned max_code_symbols = 288 + 32;

// Codes of up to this many bits are looked up at once, in input bit order.
inline constexpr unsigned lookup_bits = 9;

struct HuffmanCode {
    std::array<std::uint16_t, max_code_bits + 1> counts{};  // counts[n]: codes of n bits
    std::array<std::uint16_t, max_code_symbols> symbols{};  // symbols ordered by code
    std::uint16_t symbol_count = 0;
    // For each value of the next `lookup_bits` input bits, what reading them one at
    // a time finds: the symbol and its code length, or length 0 when that takes
    // more bits (or fails), so that the reading goes bit by bit.
    struct Lookup {
        std::uint16_t symbol = 0;
        std::uint8_t length = 0;
    };
    std::array<Lookup, 1u << lookup_bits> lookup{};
};

// lengths[s] is the code length of symbol s, 0 for a symbol without a code.
HuffmanCode build_huffman_code(std::span<const std::uint8_t> lengths);

// Reads one code a bit at a time. "bad Huffman code" when no code of up to 15 bits
// matches, "bad Huffman symbol" when the code points past the symbols, "deflate data
// ran out" when the input ends first.
std::expected<unsigned, std::string> decode_symbol(BitReader& reader, const HuffmanCode& code);

}  // namespace yat::script::png
