/*
 * Turns on libcurl's certificate and host name checks for one transfer, then adds any CA locations
 * from the environment and the request's client certificate.
 */
#include "yat/base/env.hpp"

#include "winhttp/engine.hpp"

namespace yat::platform::winhttp {

bool set_trust(CURL* e, const Request& r) {
    bool ok = true;
    // After the first refused option the rest are skipped, so one false result covers them all.
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty variable counts as unset. libcurl copies string options, so the local may die here.
    if (const auto file = yat::env_utf8("SSL_CERT_FILE"); file && !file->empty()) set(CURLOPT_CAINFO, file->c_str());
    if (const auto dir = yat::env_utf8("SSL_CERT_DIR"); dir && !dir->empty()) set(CURLOPT_CAPATH, dir->c_str());
    if (const auto& pem = r.client_certificate) {
        // The request holds the certificate's buffers as long as libcurl may read them.
        curl_blob cert{const_cast<char*>(pem->certificate.data()), pem->certificate.size(), CURL_BLOB_NOCOPY};
        set(CURLOPT_SSLCERT_BLOB, &cert);
        set(CURLOPT_SSLCERTTYPE, "PEM");
        if (!pem->key.empty()) {
            curl_blob key{const_cast<char*>(pem->key.data()), pem->key.size(), CURL_BLOB_NOCOPY};
            set(CURLOPT_SSLKEY_BLOB, &key);
            set(CURLOPT_SSLKEYTYPE, "PEM");
        }
    }
    return ok;
}

}  // namespace yat::platform::winhttp
