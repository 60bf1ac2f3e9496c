/*
 * Checks the project's SipHash-1-3 against fixed values and against OpenSSL's implementation. The
 * comparisons also pin how input is laid out before hashing: text gets a trailing byte, and
 * integers become eight bytes in a fixed order.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "yat/base/siphash.hpp"

namespace {

// OpenSSL's SipHash with 1 compression and 3 finalisation rounds, zero key.
std::uint64_t oracle(const std::vector<std::uint8_t>& message) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    unsigned int c_rounds = 1, d_rounds = 3;
    // Asks for an eight-byte tag, to fit the 64-bit result. The parameter array stores pointers to
    // these locals, so they must outlive the init call.
    size_t size = 8;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_size_t("size", &size),
        OSSL_PARAM_construct_uint("c-rounds", &c_rounds),
        OSSL_PARAM_construct_uint("d-rounds", &d_rounds),
        OSSL_PARAM_construct_end(),
    };
    unsigned char key[16] = {};
    EXPECT_EQ(EVP_MAC_init(ctx, key, sizeof key, params), 1);
    EXPECT_EQ(EVP_MAC_update(ctx, message.data(), message.size()), 1);
    unsigned char out[8];
    size_t out_len = 0;
    EXPECT_EQ(EVP_MAC_final(ctx, out, &out_len, sizeof out), 1);
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    std::uint64_t value = 0;
    // Reads the tag as little-endian: the loop starts at out[7], which ends up as the top byte,
    // and out[0] as the lowest.
    for (int i = 7; i >= 0; --i) value = (value << 8) | out[i];
    return value;
}

TEST(RowKeyHash, KnownIds) {
    EXPECT_EQ(yat::hash_str_default(""), 0x30406ea523c53defull);
    EXPECT_EQ(yat::hash_str_default("a"), 0x719b50b9a4f0e9f3ull);
    EXPECT_EQ(yat::hash_str_default("inbox"), 0xab1f0fb0f998c901ull);
    EXPECT_EQ(yat::hash_u64_default(0), 0xbd60acb658c79e45ull);
    EXPECT_EQ(yat::hash_u64_default(1), 0x1e9f734161d62dd9ull);
}

TEST(RowKeyHash, AgreesWithOpenSslForEveryLengthUpTo64) {
    std::string key;
    for (int length = 0; length <= 64; ++length) {
        std::vector<std::uint8_t> message(key.begin(), key.end());
        EXPECT_EQ(yat::siphash13(0, 0, message), oracle(message)) << "raw length " << length;
        // Text is hashed with 0xFF appended, so "a" is hashed as the bytes 61 FF.
        message.push_back(0xFF);
        EXPECT_EQ(yat::hash_str_default(key), oracle(message)) << "text length " << length;
        key.push_back(static_cast<char>('a' + length % 26));
    }
    for (std::uint64_t n : {0ull, 1ull, 0x0102030405060708ull, ~0ull}) {
        std::vector<std::uint8_t> message;
        // Lowest byte first and no 0xFF at the end: 0x0102030405060708 becomes 08 07 06 05 04 03
        // 02 01.
        for (int i = 0; i < 8; ++i) message.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        EXPECT_EQ(yat::hash_u64_default(n), oracle(message)) << n;
    }
}

}  // namespace
