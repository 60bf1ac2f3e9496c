#include "png/huffman.hpp"

#include <optional>

#include "yat/base/panic.hpp"

namespace yat::script::png {
namespace {

// A canonical code is read one bit at a time: `code_bits` is the code so far,
// `first` the first code of its length and `index` the list position of that first
// code's symbol. A step takes the next bit at length `bits`; it ends the reading
// with a list position, or sets up the next length.
struct WalkState {
    long code_bits = 0;
    long first = 0;
    long index = 0;
};

std::optional<long> walk_step(const HuffmanCode& code, unsigned bits, std::uint32_t bit, WalkState& state) {
    state.code_bits |= bit;
    const long count = code.counts[bits];
    if (state.code_bits - state.first < count) return state.index + (state.code_bits - state.first);
    state.index += count;
    state.first = (state.first + count) << 1;
    state.code_bits <<= 1;
    return std::nullopt;
}

bool in_list(const HuffmanCode& code, long position) { return position >= 0 && position < code.symbol_count; }

// Fills the lookup entries below `prefix` (its `bits - 1` bits, in input order) with
// what reading their bits finds, taking every next bit in turn: the same reading as
// decode_symbol's, over every bit string at once.
void fill_lookup(HuffmanCode& code, unsigned bits, std::uint32_t prefix, const WalkState& state) {
    if (bits > lookup_bits) return;
    for (std::uint32_t bit = 0; bit < 2; ++bit) {
        WalkState next = state;
        const std::uint32_t value = prefix | bit << (bits - 1);
        const auto position = walk_step(code, bits, bit, next);
        if (!position) {
            fill_lookup(code, bits + 1, value, next);
        } else if (in_list(code, *position)) {
            // Every value whose first `bits` bits are these reads the same symbol.
            for (std::uint32_t rest = 0; rest < 1u << (lookup_bits - bits); ++rest) {
                code.lookup[value | rest << bits] = {code.symbols[static_cast<std::size_t>(*position)],
                                                     static_cast<std::uint8_t>(bits)};
            }
        }
    }
}

}  // namespace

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

    fill_lookup(code, 1, 0, WalkState{});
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
    WalkState state;
    for (unsigned bits = 1; bits <= max_code_bits; ++bits) {
        const auto bit = reader.bit();
        if (!bit) return std::unexpected("deflate data ran out");
        if (const auto position = walk_step(code, bits, *bit, state)) {
            if (!in_list(code, *position)) return std::unexpected("bad Huffman symbol");
            return code.symbols[static_cast<std::size_t>(*position)];
        }
    }
    return std::unexpected("bad Huffman code");
}

}  // namespace yat::script::png
