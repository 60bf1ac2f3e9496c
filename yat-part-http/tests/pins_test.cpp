#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <memory>

#include "yat/part_http/pins.hpp"

namespace {

using namespace yat::http;
using Bytes = std::vector<std::uint8_t>;

TEST(PinHost, WildcardsNeedALabelInFront) {
    const struct {
        const char* pattern;
        const char* host;
        bool matches;
    } rows[] = {
        {"*.example.com", "a.example.com", true},   {"*.example.com", "a.b.example.com", true},
        {"*.example.com", "example.com", false},    {"*.example.com", "xexample.com", false},
        {"*.example.com", "A.Example.COM", true},   {"example.com", "example.com", true},
        {"example.com", "EXAMPLE.com", true},       {"example.com", "a.example.com", false},
        {"Example.com", "example.com", false},      {"*.", "a.", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(pin_host_matches(row.pattern, row.host), row.matches) << row.pattern << " " << row.host;
}

// A self-signed certificate of a fresh key, with its key's hash as the oracle.
struct TestCertificate {
    Bytes der;
    std::array<std::uint8_t, 32> key_hash{};
};

TestCertificate make_certificate(long version) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> x(X509_new(), X509_free);
    X509_set_version(x.get(), version);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(x.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 3600);
    X509_NAME* name = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("pin.test"), -1, -1, 0);
    X509_set_issuer_name(x.get(), name);
    X509_set_pubkey(x.get(), key.get());
    X509_sign(x.get(), key.get(), EVP_sha256());

    TestCertificate out;
    unsigned char* der = nullptr;
    const int n = i2d_X509(x.get(), &der);
    out.der.assign(der, der + n);
    OPENSSL_free(der);
    unsigned char* spki = nullptr;
    const int m = i2d_PUBKEY(key.get(), &spki);
    SHA256(spki, static_cast<std::size_t>(m), out.key_hash.data());
    OPENSSL_free(spki);
    return out;
}

TEST(SpkiHash, WalksCertificatesWithAndWithoutTheVersion) {
    for (long version : {0L, 2L}) {
        const TestCertificate certificate = make_certificate(version);
        const auto hash = spki_sha256(certificate.der);
        ASSERT_TRUE(hash) << version;
        EXPECT_EQ(*hash, certificate.key_hash) << version;
        // Trailing bytes after the certificate are ignored; a cut one is refused.
        Bytes longer = certificate.der;
        longer.push_back(0);
        EXPECT_EQ(spki_sha256(longer), hash);
        Bytes cut(certificate.der.begin(), certificate.der.end() - 1);
        EXPECT_FALSE(spki_sha256(cut));
    }
}

TEST(SpkiHash, RefusesLengthsItCannotTrust) {
    const std::vector<Bytes> rows = {
        {},
        {0x30},
        {0x30, 0x80, 0x30, 0x00, 0x00, 0x00},                            // indefinite
        {0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x02, 0x30, 0x00},          // five length bytes
        {0x30, 0x84, 0xff, 0xff, 0xff, 0xff, 0x30, 0x00},                // past the end
        {0x31, 0x02, 0x30, 0x00},                                        // not a SEQUENCE
        {0x30, 0x02, 0x30, 0x00},                                        // empty tbsCertificate
    };
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_FALSE(spki_sha256(rows[i])) << "row " << i;
}

TEST(PinVerdict, ByRuleKindAndSystemValidation) {
    const TestCertificate leaf = make_certificate(2);
    const TestCertificate intermediate = make_certificate(2);
    const std::vector<Bytes> chain = {leaf.der, Bytes{0x30, 0x80}, intermediate.der};
    const std::vector<PinRule> on_intermediate = {{"*.e.com", Pin{1, {}}}, {"*.e.com", Pin{1, intermediate.key_hash}}};
    EXPECT_EQ(pin_verdict(on_intermediate, "a.e.com", chain, true), PinVerdict::Accept);
    EXPECT_EQ(pin_verdict(on_intermediate, "a.e.com", chain, false), PinVerdict::Undecided);
    EXPECT_EQ(pin_verdict(on_intermediate, "other.com", chain, true), PinVerdict::NoPins);
    EXPECT_EQ(pin_verdict(on_intermediate, "a.e.com", {leaf.der}, true), PinVerdict::Reject);
    const std::vector<PinRule> kind_zero = {{"a.e.com", Pin{0, leaf.key_hash}}};
    EXPECT_EQ(pin_verdict(kind_zero, "a.e.com", chain, true), PinVerdict::Reject);
}

}  // namespace
