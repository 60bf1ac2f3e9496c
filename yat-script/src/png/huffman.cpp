#include "png/huffman.hpp"

#include "yat/base/panic.hpp"

namespace yat::script::png {

HuffmanCode build_huffman_code(std::span<const std::uint8_t> lengths) {
    if (lengths.size() > max_code_symbols) yat::panic("more code lengths than deflate has symbols");
    HuffmanCode code;
    for (const auto length : lengths) {
        if (length > max_code_bits) yat::panic("code length above 15 bits");
        ++code.counts[length];
    }
    code.counts[0] = 0;
    // Where each length's symbols start in the list: shorter codes come first, and
    // within one length the symbols keep their order.
    std::array<std::uint16_t, max_code_bits + 2> next{};
    for (unsigned bits = 1; bits <= max_code_bits; ++bits) next[bits + 1] = next[bits] + code.counts[bits];
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] != 0) code.symbols[next[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
    }
    code.symbol_count = next[max_code_bits + 1];

    // The table answers what the bit by bit reading below would, for every code
    // that ends within `lookup_bits` bits.
    for (std::uint32_t value = 0; value < code.lookup.size(); ++value) {
        long code_bits = 0;
        long first = 0;
        long index = 0;
        for (unsigned bits = 1; bits <= lookup_bits; ++bits) {
            code_bits |= (value >> (bits - 1)) & 1;
            const long count = code.counts[bits];
            if (code_bits - first < count) {
                const long position = index + (code_bits - first);
                if (position >= 0 && position < code.symbol_count) {
                    code.lookup[value] = {code.symbols[static_cast<std::size_t>(position)],
                                          static_cast<std::uint8_t>(bits)};
                }
                break;
            }
            index += count;
            first = (first + count) << 1;
            code_bits <<= 1;
        }
    }
    return code;
}

std::expected<unsigned, std::string> decode_symbol(BitReader& reader, const HuffmanCode& code) {
    if (const auto next = reader.peek(lookup_bits)) {
        const auto found = code.lookup[*next];
        if (found.length != 0) {
            reader.skip(found.length);
            return found.symbol;
        }
    }
    // `code_bits` is the code read so far, `first` the first code of its length and
    // `index` the list position of that first code's symbol.
    long code_bits = 0;
    long first = 0;
    long index = 0;
    for (unsigned bits = 1; bits <= max_code_bits; ++bits) {
        const auto bit = reader.bit();
        if (!bit) return std::unexpected("deflate data ran out");
        code_bits |= *bit;
        const long count = code.counts[bits];
        if (code_bits - first < count) {
            const long position = index + (code_bits - first);
            if (position < 0 || position >= code.symbol_count) return std::unexpected("bad Huffman symbol");
            return code.symbols[static_cast<std::size_t>(position)];
        }
        index += count;
        first = (first + count) << 1;
        code_bits <<= 1;
    }
    return std::unexpected("bad Huffman code");
}

}  // namespace yat::script::png
