/*
 * Converts bytes to and from Base64, writes them as hex, hashes them through OpenSSL's EVP
 * interface and draws random UUIDs from libuuid. The free functions keep no state between calls. A
 * `Digester` owns one EVP context from constructor to destructor: `update` feeds bytes into it and
 * `finish` takes the result out, and `digest` runs that sequence on a temporary. An EVP digest
 * call that reports failure ends in a panic, so callers have no error value to check.
 */
#include "yat/web/codecs.hpp"

#include <openssl/evp.h>
#include <uuid/uuid.h>

#include "yat/base/panic.hpp"

namespace yat::web {

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    // Encoded straight into the result, sized once: a caller that wipes the
    // result (a credential's encoding) leaves no other copy behind.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock takes an int length: long inputs go through in whole groups
    // of three bytes, so no padding lands in the middle. Its closing NUL lands on
    // the string's own terminator.
    constexpr std::size_t chunk = 3 * (1u << 28);
    std::size_t done = 0;
    std::size_t written = 0;
    while (done < bytes.size()) {
        // A full chunk is 805306368 bytes and encodes to 1073741824 characters, so both the length
        // passed in and the count returned fit an int.
        const std::size_t n = std::min(chunk, bytes.size() - done);
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                            bytes.data() + done, static_cast<int>(n)));
        done += n;
    }
    return out;
}

std::vector<std::uint8_t> base64_decode_lenient(std::string_view text) {
    auto sextet = [](char c) -> std::uint32_t {
        if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
        if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 26);
        if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 52);
        if (c == '+') return 62;
        if (c == '/') return 63;
        return 0;
    };
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    char group[4];
    std::size_t filled = 0;
    for (const char c : text) {
        if (c == '\r' || c == '\n') continue;
        group[filled++] = c;
        if (filled < 4) continue;
        filled = 0;
        // The four sextets are packed into 24 bits, first character highest. "TWE=" gives 19, 22,
        // 4 and 0, so `bits` is 0x4D6100; its one "=" drops the last byte and leaves 4D 61, "Ma".
        std::uint32_t bits = 0;
        int padding = 0;
        for (const char g : group) {
            bits = bits << 6 | sextet(g);
            if (g == '=') ++padding;
        }
        bytes.push_back(static_cast<std::uint8_t>(bits >> 16));
        if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
        if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(bits));
    }
    return bytes;
}

namespace {

const EVP_MD* algorithm(DigestKind kind) {
    switch (kind) {
        case DigestKind::Md5: return EVP_md5();
        case DigestKind::Sha1: return EVP_sha1();
        case DigestKind::Sha256: return EVP_sha256();
    }
    return nullptr;
}

}  // namespace

Digester::Digester(DigestKind kind) : context_(EVP_MD_CTX_new()) {
    auto* ctx = static_cast<EVP_MD_CTX*>(context_);
    if (ctx == nullptr || EVP_DigestInit_ex(ctx, algorithm(kind), nullptr) != 1) {
        // The destructor does not run for a constructor that does not complete, so the context is
        // released here; freeing null does nothing.
        EVP_MD_CTX_free(ctx);
        yat::panic("a message digest of OpenSSL is not available");
    }
}

Digester::~Digester() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_)); }

Digester& Digester::update(std::span<const std::uint8_t> bytes) {
    if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), bytes.size()) != 1) {
        yat::panic("a message digest of OpenSSL failed");
    }
    return *this;
}

std::vector<std::uint8_t> Digester::finish() {
    // Starts at the largest size any EVP digest can have and is then cut to the reported length:
    // 16 bytes for MD5, 20 for SHA-1, 32 for SHA-256.
    std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), out.data(), &length) != 1) {
        yat::panic("a message digest of OpenSSL failed");
    }
    out.resize(length);
    return out;
}

std::vector<std::uint8_t> digest(DigestKind kind, std::string_view bytes) {
    // The temporary lives until the end of the full expression, so the reference `update` returns
    // is still valid when `finish` runs.
    return Digester(kind).update(bytes).finish();
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 0xF]);
    }
    return out;
}

std::string random_uuid() {
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters and the closing NUL, which the returned string leaves out.
    char text[37];
    uuid_unparse_lower(id, text);
    return std::string(text, 36);
}

}  // namespace yat::web
