/*
 * Turns the result of a failed libcurl transfer into a WinHTTP error code. For a refused
 * certificate it also asks the easy handle for OpenSSL's verification result, so that a wrong
 * name, a wrong date and an untrusted chain give different errors.
 */
#include <openssl/x509_vfy.h>

#include "winhttp/engine.hpp"

namespace yat::platform::winhttp {

// `easy` must still be alive here. Call it for failures only, as CURLE_OK has no case and would
// come out as an invalid response.
DWORD map_curl_error(CURLcode code, CURL* easy) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return ERROR_WINHTTP_TIMEOUT;
        case CURLE_URL_MALFORMAT: return ERROR_WINHTTP_INVALID_URL;
        case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_WINHTTP_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT: return ERROR_WINHTTP_CANNOT_CONNECT;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE: return ERROR_WINHTTP_CONNECTION_ERROR;
        case CURLE_PEER_FAILED_VERIFICATION: {
            // Preset, so a query that yields nothing counts as a failed name check.
            long verify = X509_V_OK;
            curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify);
            // A chain that verified but failed here failed libcurl's own name check,
            // which records the unspecified error (1) as its result.
            if (verify == X509_V_OK || verify == X509_V_ERR_UNSPECIFIED || verify == X509_V_ERR_HOSTNAME_MISMATCH ||
                verify == X509_V_ERR_IP_ADDRESS_MISMATCH)
                return ERROR_WINHTTP_SECURE_CERT_CN_INVALID;
            if (verify == X509_V_ERR_CERT_HAS_EXPIRED || verify == X509_V_ERR_CERT_NOT_YET_VALID)
                return ERROR_WINHTTP_SECURE_CERT_DATE_INVALID;
            // What remains is a chain without a trusted root, such as a self-signed certificate,
            // or another verification failure.
            return ERROR_WINHTTP_SECURE_INVALID_CA;
        }
        case CURLE_SSL_CONNECT_ERROR: return ERROR_WINHTTP_SECURE_CHANNEL_ERROR;
        case CURLE_SSL_CERTPROBLEM: return ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED;
        default: return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    }
}

}  // namespace yat::platform::winhttp
