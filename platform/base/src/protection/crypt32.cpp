/*
 * Opens PKCS#12 archives with OpenSSL behind the Windows certificate store calls.
 * PFXImportCertStore checks the password, then turns the certificates into DER bytes and PEM text
 * held by a Store, which does not change afterwards. CertFindCertificateInStore walks the store
 * and hands out contexts, counting their holders in a table shared by all stores under
 * contexts_mutex. That table also owns the certificates it lists, so a context outlives
 * CertCloseStore until CertFreeCertificateContext drops its last hold. certificate_pem gives the
 * PEM text of a context that is still held.
 */
#include "yat/platform/crypt32.hpp"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "winhttp/engines_at_exit.hpp"
#include "yat/platform/wide_text.hpp"

namespace {

// Bytes wiped before they are freed.
class WipedText {
public:
    WipedText() = default;
    explicit WipedText(std::string text) : text_(std::move(text)) {}
    WipedText(const WipedText&) = delete;
    WipedText& operator=(const WipedText&) = delete;
    ~WipedText() { OPENSSL_cleanse(text_.data(), text_.size()); }
    void assign(std::string text) {
        OPENSSL_cleanse(text_.data(), text_.size());
        text_ = std::move(text);
    }
    std::string_view view() const { return text_; }

private:
    std::string text_;
};

// Keeps pointers into itself: context points at der, and pem views the two texts. It therefore
// lives behind a shared_ptr and is not moved once filled.
struct Certificate {
    CERT_CONTEXT context{};
    std::vector<std::uint8_t> der;
    WipedText certificate_pem;
    WipedText key_pem;
    yat::platform::CertificatePem pem;
};

struct Store {
    std::vector<std::shared_ptr<Certificate>> certificates;
};

std::mutex contexts_mutex;
// Contexts handed out, with their holders' count.
std::map<PCCERT_CONTEXT, std::pair<std::shared_ptr<Certificate>, int>>& contexts() {
    static auto* map = new std::map<PCCERT_CONTEXT, std::pair<std::shared_ptr<Certificate>, int>>;
    return *map;
}

std::string pem_of(auto write) {
    // Secure-memory BIO, because the text may be a private key. A failure yields an empty string,
    // which for a key later reads as a certificate without one.
    BIO* bio = BIO_new(BIO_s_secmem());
    std::string out;
    if (bio != nullptr && write(bio) == 1) {
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        if (n > 0) out.assign(data, static_cast<std::size_t>(n));
    }
    BIO_free(bio);
    return out;
}

std::shared_ptr<Certificate> make_certificate(X509* x509, EVP_PKEY* key, Store* store) {
    auto c = std::make_shared<Certificate>();
    // The first call only measures the encoding. The second writes it and advances the pointer it
    // is given, hence the separate p.
    const int n = i2d_X509(x509, nullptr);
    if (n <= 0) return nullptr;
    c->der.resize(static_cast<std::size_t>(n));
    unsigned char* p = c->der.data();
    i2d_X509(x509, &p);
    c->context.dwCertEncodingType = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
    c->context.pbCertEncoded = c->der.data();
    c->context.cbCertEncoded = static_cast<DWORD>(c->der.size());
    c->context.hCertStore = store;
    c->certificate_pem.assign(pem_of([&](BIO* b) { return PEM_write_bio_X509(b, x509); }));
    if (key != nullptr)
        c->key_pem.assign(
            pem_of([&](BIO* b) { return PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); }));
    // Taken after both texts are set, since assigning to them later would leave the views
    // dangling.
    c->pem = {c->certificate_pem.view(), c->key_pem.view()};
    return c;
}

void load_providers() {
    // Archives from older tools are sealed with RC2 and 3DES, which only the
    // legacy provider offers; loading it drops the default one unless it is
    // loaded too.
    static std::once_flag once;
    std::call_once(once, [] {
        static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
        // Let go before OpenSSL's own clean-up at exit, which runs after this,
        // and after the engines still ending, whose TLS contexts use them: this
        // handler runs before the engines' own wait when an archive was first
        // opened after the first session.
        std::atexit([] {
            yat::platform::winhttp::wait_for_detached_engines();
            if (legacy != nullptr) OSSL_PROVIDER_unload(legacy);
            if (standard != nullptr) OSSL_PROVIDER_unload(standard);
        });
    });
}

}  // namespace

extern "C" HCERTSTORE PFXImportCertStore(CRYPT_DATA_BLOB* pfx, LPCWSTR password, DWORD) {
    if (pfx == nullptr || (pfx->pbData == nullptr && pfx->cbData > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    load_providers();
    const unsigned char* p = pfx->pbData;
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(pfx->cbData));
    if (p12 == nullptr) {
        SetLastError(CRYPT_E_BAD_ENCODE);
        return nullptr;
    }
    WipedText pass(password != nullptr ? yat::platform::from_wide(password) : std::string{});
    // A null password stays null rather than becoming empty, because PKCS#12 encodes the two
    // differently.
    const char* pass_c = password != nullptr ? pass.view().data() : nullptr;
    const int pass_len = password != nullptr ? static_cast<int>(pass.view().size()) : 0;
    // Checked apart from the parse so that a wrong password gets its own error code; an archive
    // without a MAC goes straight to the parse.
    if (PKCS12_mac_present(p12) == 1 && PKCS12_verify_mac(p12, pass_c, pass_len) != 1) {
        PKCS12_free(p12);
        SetLastError(ERROR_INVALID_PASSWORD);
        return nullptr;
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* others = nullptr;
    const int parsed = PKCS12_parse(p12, pass_c, &key, &cert, &others);
    PKCS12_free(p12);
    if (parsed != 1) {
        SetLastError(CRYPT_E_BAD_ENCODE);
        return nullptr;
    }
    auto* store = new Store;
    if (cert != nullptr) {
        if (auto c = make_certificate(cert, key, store)) store->certificates.push_back(std::move(c));
    }
    // The extra certificates follow the key's own and carry no key. The stack only lends its
    // entries, which are freed with it below; one that cannot be encoded is left out.
    for (int i = 0; others != nullptr && i < sk_X509_num(others); ++i) {
        if (auto c = make_certificate(sk_X509_value(others, i), nullptr, store))
            store->certificates.push_back(std::move(c));
    }
    EVP_PKEY_free(key);
    X509_free(cert);
    sk_X509_pop_free(others, X509_free);
    return store;
}

extern "C" PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE handle, DWORD, DWORD, DWORD find_type, const void*,
                                                     PCCERT_CONTEXT previous) {
    auto* store = static_cast<Store*>(handle);
    if (store == nullptr || (find_type != CERT_FIND_ANY && find_type != CERT_FIND_HAS_PRIVATE_KEY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Contexts up to and including previous are skipped: in a store of A and B, previous A turns
    // after true at A, and B is returned. A previous from elsewhere matches nothing, so the search
    // ends as not found.
    bool after = previous == nullptr;
    for (const auto& c : store->certificates) {
        if (!after) {
            after = &c->context == previous;
            continue;
        }
        if (find_type == CERT_FIND_HAS_PRIVATE_KEY && c->key_pem.view().empty()) continue;
        std::lock_guard lock(contexts_mutex);
        auto& entry = contexts()[&c->context];
        entry.first = c;
        ++entry.second;
        // Finding the next one uses up the caller's hold on previous. It is dropped here by hand
        // because CertFreeCertificateContext locks the same non-recursive mutex.
        if (previous != nullptr) {
            auto it = contexts().find(previous);
            if (it != contexts().end() && --it->second.second == 0) contexts().erase(it);
        }
        return &c->context;
    }
    if (previous != nullptr) CertFreeCertificateContext(previous);
    SetLastError(0x80092004);  // CRYPT_E_NOT_FOUND
    return nullptr;
}

extern "C" BOOL CertFreeCertificateContext(PCCERT_CONTEXT context) {
    if (context == nullptr) return 1;
    std::lock_guard lock(contexts_mutex);
    auto it = contexts().find(context);
    // The certificate goes with its last hold unless its store still has it. Unknown contexts are
    // ignored.
    if (it != contexts().end() && --it->second.second == 0) contexts().erase(it);
    return 1;
}

extern "C" BOOL CertCloseStore(HCERTSTORE handle, DWORD) {
    delete static_cast<Store*>(handle);  // contexts still held keep their certificate
    return 1;
}

namespace yat::platform {
std::shared_ptr<const CertificatePem> certificate_pem(PCCERT_CONTEXT context) {
    std::lock_guard lock(contexts_mutex);
    const auto it = contexts().find(context);
    if (it == contexts().end()) return nullptr;
    const auto& c = it->second.first;
    // Shares ownership with the whole certificate, so the text stays valid after the context is
    // freed or the store closed.
    return {c, &c->pem};
}
}  // namespace yat::platform
