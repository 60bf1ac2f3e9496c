/*
 * Maps handle values to their records and keeps the counters for held memory and wiped headers. A
 * record is entered under a fresh value, looked up by the entry points and taken out again, all
 * under one mutex. Lookups return shared ownership, so a record found by one thread outlives its
 * removal by another. The counters are atomics outside that mutex.
 */
#include "winhttp/handles.hpp"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace yat::platform::winhttp {

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

namespace {

std::atomic<std::uint64_t> header_wipes{0};

// Values start at 0x1000 and grow by 16 without reuse, so a removed handle's value does not lead
// to a newer record, and null is not found.
struct Registry {
    std::mutex mutex;
    std::uintptr_t next = 0x1000;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Handle>> handles;
};

Registry& registry() {
    static auto* r = new Registry;  // outlives every session thread at exit
    return *r;
}

}  // namespace

HINTERNET add_handle(const std::shared_ptr<Handle>& h) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const std::uintptr_t id = r.next;
    r.next += 16;
    h->id = reinterpret_cast<HINTERNET>(id);
    r.handles.emplace(id, h);
    return h->id;
}

std::shared_ptr<Handle> find_handle(HINTERNET id) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handles.find(reinterpret_cast<std::uintptr_t>(id));
    return it == r.handles.end() ? nullptr : it->second;
}

// Ownership moves to the caller, so the record is not destroyed while the mutex is held. A second
// removal of the same value gets null.
std::shared_ptr<Handle> remove_handle(HINTERNET id) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handles.find(reinterpret_cast<std::uintptr_t>(id));
    if (it == r.handles.end()) return nullptr;
    auto h = std::move(it->second);
    r.handles.erase(it);
    return h;
}

// Bytes past the current size may be left from a longer text, hence the capacity.
void wipe_text(std::string& text) noexcept { OPENSSL_cleanse(text.data(), text.capacity()); }

std::uint64_t header_wipe_count() noexcept { return header_wipes.load(std::memory_order_relaxed); }

namespace {
std::atomic<std::size_t> peak_held{0};
}  // namespace

void note_held_bytes(std::size_t bytes) noexcept {
    std::size_t peak = peak_held.load(std::memory_order_relaxed);
    // A failed exchange reloads `peak`, so the loop ends once another thread has stored a value at
    // least as large.
    while (bytes > peak && !peak_held.compare_exchange_weak(peak, bytes, std::memory_order_relaxed)) {
    }
}

void Request::wipe_headers() noexcept {
    // Needs the list intact, so it has to run before curl_slist_free_all.
    for (curl_slist* node = header_list; node != nullptr; node = node->next)
        if (node->data != nullptr) OPENSSL_cleanse(node->data, std::strlen(node->data));
    for (std::string& line : added_headers) wipe_text(line);
    if (ws) wipe_text(ws->out);
    header_wipes.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<Request> live_request(HINTERNET id) { return find_as<Request>(id, Kind::request); }


}  // namespace yat::platform::winhttp

namespace yat::platform {

std::size_t winhttp_peak_held_bytes() noexcept { return winhttp::peak_held.load(std::memory_order_relaxed); }
void reset_winhttp_peak_held_bytes() noexcept { winhttp::peak_held.store(0, std::memory_order_relaxed); }

}  // namespace yat::platform
