/*
 * Builds the tables of WinHTTP and Crypt32 functions by looking up each name in the loaded
 * library. A table is handed out complete in its required entries or not at all, while the
 * WebSocket group is optional and marked by has_websockets. The cached accessors run each loader
 * once and share the result across the process.
 */
#include "windows/winhttp_api.hpp"

#include <memory>

#include "yat/platform/dl.hpp"

namespace yat::http {
namespace {

// Writes the looked-up address into the typed pointer even when it is null. F comes from the
// field, so the name must match that field: a mismatch compiles and then calls through the wrong
// signature.
template <class F>
bool resolve(HMODULE module, const char* name, F& into) {
    FARPROC p = ::GetProcAddress(module, name);
    into = reinterpret_cast<F>(p);
    return p != nullptr;
}

std::unique_ptr<WinHttpApi> load_winhttp() {
    HMODULE module = ::LoadLibraryW(u"winhttp.dll");
    if (module == nullptr) return nullptr;
    auto api = std::make_unique<WinHttpApi>();
    WinHttpWebSocketGroup ws;
    // The chain stops at the first missing name, leaving later pointers null. It therefore fills a
    // local group, which is copied only when complete: with four of five functions found,
    // api->websockets stays entirely null.
    api->has_websockets = resolve(module, "WinHttpWebSocketCompleteUpgrade", ws.complete_upgrade) &&
                          resolve(module, "WinHttpWebSocketSend", ws.send) &&
                          resolve(module, "WinHttpWebSocketReceive", ws.receive) &&
                          resolve(module, "WinHttpWebSocketClose", ws.close) &&
                          resolve(module, "WinHttpWebSocketQueryCloseStatus", ws.query_close_status);
    if (api->has_websockets) api->websockets = ws;
    const bool all = resolve(module, "WinHttpOpen", api->WinHttpOpen) &&
                     resolve(module, "WinHttpConnect", api->WinHttpConnect) &&
                     resolve(module, "WinHttpOpenRequest", api->WinHttpOpenRequest) &&
                     resolve(module, "WinHttpSetTimeouts", api->WinHttpSetTimeouts) &&
                     resolve(module, "WinHttpSetOption", api->WinHttpSetOption) &&
                     resolve(module, "WinHttpQueryOption", api->WinHttpQueryOption) &&
                     resolve(module, "WinHttpAddRequestHeaders", api->WinHttpAddRequestHeaders) &&
                     resolve(module, "WinHttpSendRequest", api->WinHttpSendRequest) &&
                     resolve(module, "WinHttpWriteData", api->WinHttpWriteData) &&
                     resolve(module, "WinHttpReceiveResponse", api->WinHttpReceiveResponse) &&
                     resolve(module, "WinHttpQueryHeaders", api->WinHttpQueryHeaders) &&
                     resolve(module, "WinHttpReadData", api->WinHttpReadData) &&
                     resolve(module, "WinHttpCloseHandle", api->WinHttpCloseHandle) &&
                     resolve(module, "WinHttpSetStatusCallback", api->WinHttpSetStatusCallback);
    // One missing required function discards the whole table, so callers need to test only the
    // table pointer and not each entry.
    if (!all) return nullptr;
    api->GetLastError = &::GetLastError;
    return api;
}

std::unique_ptr<Crypt32Api> load_crypt32() {
    HMODULE module = ::LoadLibraryW(u"crypt32.dll");
    if (module == nullptr) return nullptr;
    auto api = std::make_unique<Crypt32Api>();
    const bool all = resolve(module, "PFXImportCertStore", api->PFXImportCertStore) &&
                     resolve(module, "CertFindCertificateInStore", api->CertFindCertificateInStore) &&
                     resolve(module, "CertFreeCertificateContext", api->CertFreeCertificateContext) &&
                     resolve(module, "CertCloseStore", api->CertCloseStore);
    if (!all) return nullptr;
    api->GetLastError = &::GetLastError;
    return api;
}

}  // namespace

const Crypt32Api* crypt32_api() {
    // Initialising a function-local static is thread-safe, so concurrent first callers share one
    // load. A null result is kept as well and not retried. Releasing the pointer means no
    // destructor runs at exit, when other static objects may still use the table.
    static const Crypt32Api* const api = load_crypt32().release();
    return api;
}

const WinHttpApi* winhttp_api() {
    // Loads once, also when it failed; a loaded table lives as long as the process.
    static const WinHttpApi* const api = load_winhttp().release();
    return api;
}

std::unique_ptr<WinHttpApi> load_winhttp_for_testing() { return load_winhttp(); }

}  // namespace yat::http
