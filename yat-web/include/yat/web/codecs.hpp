// Small codecs of web protocols: Base64, message digests and random UUIDs.
//
// Base64 and the digests come from OpenSSL, UUIDs from libuuid over the system's
// random source. Every function may run on any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yat::web {

// Standard alphabet with "=" padding, no line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);
inline std::string base64_encode(std::string_view bytes) {
    return base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Never fails: line feeds and carriage returns are dropped, the rest is read in
// groups of four (a shorter last group is ignored), a character outside the
// alphabet counts as zero bits, and a group with one "=" anywhere gives two
// bytes, with two or more one byte. For our own encodings read back, such as the
// shots of a conformance report, where a damaged byte must not lose the rest.
std::vector<std::uint8_t> base64_decode_lenient(std::string_view text);

enum class DigestKind : std::uint8_t { Md5, Sha1, Sha256 };

// A digest fed piece by piece. Not copyable; `finish` ends it.
class Digester {
public:
    explicit Digester(DigestKind kind);
    ~Digester();
    Digester(const Digester&) = delete;
    Digester& operator=(const Digester&) = delete;

    Digester& update(std::span<const std::uint8_t> bytes);
    Digester& update(std::string_view bytes) {
        return update({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }
    std::vector<std::uint8_t> finish();

private:
    void* context_;  // EVP_MD_CTX, kept out of this header
};

std::vector<std::uint8_t> digest(DigestKind kind, std::string_view bytes);
// Two lower-case hexadecimal digits per byte.
std::string hex_lower(std::span<const std::uint8_t> bytes);

// A version-4 UUID in its 36-character lower-case form; the one source of random
// names (temporary resources, connection probes).
std::string random_uuid();

}  // namespace yat::web
