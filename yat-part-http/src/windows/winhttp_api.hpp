// The system HTTP service's functions, resolved by name at run time, so a system
// that lacks them still runs: the table is then absent.
#pragma once

#include <memory>

#include "yat/platform/crypt32.hpp"
#include "yat/platform/winhttp.hpp"

namespace yat::http {

struct WinHttpWebSocketGroup {
    decltype(&::WinHttpWebSocketCompleteUpgrade) complete_upgrade = nullptr;
    decltype(&::WinHttpWebSocketSend) send = nullptr;
    decltype(&::WinHttpWebSocketReceive) receive = nullptr;
    decltype(&::WinHttpWebSocketClose) close = nullptr;
    decltype(&::WinHttpWebSocketQueryCloseStatus) query_close_status = nullptr;
};

struct WinHttpApi {
    decltype(&::WinHttpOpen) WinHttpOpen = nullptr;
    decltype(&::WinHttpConnect) WinHttpConnect = nullptr;
    decltype(&::WinHttpOpenRequest) WinHttpOpenRequest = nullptr;
    decltype(&::WinHttpSetTimeouts) WinHttpSetTimeouts = nullptr;
    decltype(&::WinHttpSetOption) WinHttpSetOption = nullptr;
    decltype(&::WinHttpQueryOption) WinHttpQueryOption = nullptr;
    decltype(&::WinHttpAddRequestHeaders) WinHttpAddRequestHeaders = nullptr;
    decltype(&::WinHttpSendRequest) WinHttpSendRequest = nullptr;
    decltype(&::WinHttpWriteData) WinHttpWriteData = nullptr;
    decltype(&::WinHttpReceiveResponse) WinHttpReceiveResponse = nullptr;
    decltype(&::WinHttpQueryHeaders) WinHttpQueryHeaders = nullptr;
    decltype(&::WinHttpReadData) WinHttpReadData = nullptr;
    decltype(&::WinHttpCloseHandle) WinHttpCloseHandle = nullptr;
    decltype(&::WinHttpSetStatusCallback) WinHttpSetStatusCallback = nullptr;
    // The last error of the calling thread, as the system keeps it.
    decltype(&::GetLastError) GetLastError = nullptr;
    bool has_websockets = false;
    WinHttpWebSocketGroup websockets;
};

// The system certificate functions that read a client identity.
struct Crypt32Api {
    decltype(&::PFXImportCertStore) PFXImportCertStore = nullptr;
    decltype(&::CertFindCertificateInStore) CertFindCertificateInStore = nullptr;
    decltype(&::CertFreeCertificateContext) CertFreeCertificateContext = nullptr;
    decltype(&::CertCloseStore) CertCloseStore = nullptr;
    decltype(&::GetLastError) GetLastError = nullptr;
};

// Loaded on the first call, once per process; null when absent.
const WinHttpApi* winhttp_api();
const Crypt32Api* crypt32_api();

// The table a module handle gives (no caching); exposed for the loader's tests.
std::unique_ptr<WinHttpApi> load_winhttp_for_testing();

}  // namespace yat::http
