/*
 * Computes SipHash-1-3: one mixing round for each eight-byte word and three at the end. The input
 * is read as little-endian words, so results agree between little- and big-endian machines. The
 * default hashes use a zero key and repeat from run to run, while RandomSipHasher mixes in the key
 * it holds. In each case a SipState is seeded, fed through compress and finally folded into one
 * word by xor.
 */
#include "yat/base/siphash.hpp"

#include <bit>
#include <cerrno>
#include <cstring>

#include <sys/random.h>

#include "yat/base/panic.hpp"

namespace yat {

namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() noexcept {
        v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
        v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
    }
    void compress(std::uint64_t m) noexcept {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

std::uint64_t load_le(const std::uint8_t* p) noexcept {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

}  // namespace

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message) noexcept {
    SipState s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
               k1 ^ 0x7465646279746573ull};
    const std::size_t whole = message.size() & ~std::size_t{7};
    for (std::size_t i = 0; i < whole; i += 8) s.compress(load_le(message.data() + i));

    // The top byte holds the length modulo 256, the lower ones the up to seven bytes left over.
    // For 11 bytes, whole is 8 and last is 0x0B on top with bytes 8 to 10 below. A message that is
    // a multiple of eight still gets this word.
    std::uint64_t last = static_cast<std::uint64_t>(message.size() & 0xFF) << 56;
    for (std::size_t i = whole; i < message.size(); ++i)
        last |= static_cast<std::uint64_t>(message[i]) << (8 * (i - whole));
    s.compress(last);

    s.v2 ^= 0xFF;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// Gives the same value as siphash13 with a zero key over the key's bytes followed by 0xFF, so a
// change to one must be made in the other.
std::uint64_t hash_str_default(std::string_view key) noexcept {
    // Streams the key and its terminator; the key itself is never copied.
    SipState s{0x736f6d6570736575ull, 0x646f72616e646f6dull, 0x6c7967656e657261ull, 0x7465646279746573ull};
    auto* bytes = reinterpret_cast<const std::uint8_t*>(key.data());
    const std::size_t length = key.size() + 1;  // the 0xFF terminator counts
    const std::size_t whole = key.size() & ~std::size_t{7};
    for (std::size_t i = 0; i < whole; i += 8) s.compress(load_le(bytes + i));

    std::uint8_t tail[16] = {};
    std::size_t rest = key.size() - whole;
    std::memcpy(tail, bytes + whole, rest);
    tail[rest] = 0xFF;
    // With 7 bytes left, the terminator fills the word: it is compressed here and last carries
    // only the length. With 3 left, tail_words is 0 and last takes all four bytes.
    std::size_t tail_words = (rest + 1) / 8;  // 1 when the terminator completed a word
    if (tail_words) s.compress(load_le(tail));
    std::uint64_t last = static_cast<std::uint64_t>(length & 0xFF) << 56;
    for (std::size_t i = tail_words * 8; i < rest + 1; ++i)
        last |= static_cast<std::uint64_t>(tail[i]) << (8 * (i - tail_words * 8));
    s.compress(last);

    s.v2 ^= 0xFF;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t hash_u64_default(const std::uint64_t& key) noexcept {
    std::uint8_t bytes[8];
    // Low byte first, matching load_le, whatever the machine's own order.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(key >> (8 * i));
    return siphash13(0, 0, std::span<const std::uint8_t>(bytes, 8));
}

SipKey SipKey::random() {
    std::uint64_t words[2];
    auto* p = reinterpret_cast<unsigned char*>(words);
    std::size_t got = 0;
    while (got < sizeof words) {
        // getrandom may be interrupted or return fewer bytes than asked, so the loop goes on from
        // got until both words are filled.
        ssize_t n = getrandom(p + got, sizeof words - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            abort_process("getrandom failed: no random source for hash keys");
        }
        got += static_cast<std::size_t>(n);
    }
    return {words[0], words[1]};
}

std::size_t RandomSipHasher::operator()(std::uint64_t word) const noexcept {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
    return static_cast<std::size_t>(siphash13(key.k0, key.k1, bytes));
}

std::size_t RandomSipHasher::operator()(std::pair<std::uint64_t, std::uint64_t> words) const noexcept {
    // Both words form one 16-byte message, so order counts: (1, 2) and (2, 1) are different
    // inputs.
    std::uint8_t bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(words.first >> (8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(words.second >> (8 * i));
    }
    return static_cast<std::size_t>(siphash13(key.k0, key.k1, bytes));
}

}  // namespace yat
