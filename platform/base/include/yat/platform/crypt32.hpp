// The system certificate functions the HTTP client uses to read a client
// identity, in the shape it expects, over OpenSSL: a PKCS#12 archive becomes an
// in-memory store of certificates, nothing is persisted.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "yat/platform/winhttp.hpp"

using HCERTSTORE = void*;

struct CRYPT_DATA_BLOB {
    DWORD cbData;
    std::uint8_t* pbData;
};

struct CERT_CONTEXT {
    DWORD dwCertEncodingType;
    std::uint8_t* pbCertEncoded;  // DER
    DWORD cbCertEncoded;
    void* pCertInfo;
    HCERTSTORE hCertStore;
};
using PCCERT_CONTEXT = const CERT_CONTEXT*;

inline constexpr DWORD PKCS12_NO_PERSIST_KEY = 0x8000;
inline constexpr DWORD X509_ASN_ENCODING = 0x1;
inline constexpr DWORD PKCS_7_ASN_ENCODING = 0x10000;
inline constexpr DWORD CERT_FIND_ANY = 0;
inline constexpr DWORD CERT_FIND_HAS_PRIVATE_KEY = 0x150000;
inline constexpr DWORD ERROR_INVALID_PASSWORD = 86;
inline constexpr DWORD CRYPT_E_BAD_ENCODE = 0x80092002;

extern "C" {
// Null with ERROR_INVALID_PASSWORD when the archive's integrity check fails for
// `password` (null and the empty text are different passwords), and with
// CRYPT_E_BAD_ENCODE for bytes that are no archive.
HCERTSTORE PFXImportCertStore(CRYPT_DATA_BLOB* pfx, LPCWSTR password, DWORD flags);
PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE store, DWORD encoding, DWORD flags, DWORD find_type,
                                          const void* find_para, PCCERT_CONTEXT previous);
BOOL CertFreeCertificateContext(PCCERT_CONTEXT context);
BOOL CertCloseStore(HCERTSTORE store, DWORD flags);
}

namespace yat::platform {

// The certificate of a context and its private key (empty when it has none) as
// PEM, in buffers wiped when the last holder lets go; for the HTTP layer, which
// hands them to the TLS library.
struct CertificatePem {
    std::string_view certificate;
    std::string_view key;
};
std::shared_ptr<const CertificatePem> certificate_pem(PCCERT_CONTEXT context);

}  // namespace yat::platform
