/*
 * Hands out numeric HINTERNETs for shared Handle objects and keeps the last-error code per thread.
 * One mutex guards the id map, so handles can be added, found and removed from different threads.
 * Lookups return a shared_ptr, so a handle in use stays alive when another thread removes it.
 */
#include "winhttp/handles.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace yat::platform::winhttp {

thread_local DWORD last_error = 0;

BOOL fail(DWORD code) {
    last_error = code;
    return 0;
}

namespace {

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
    // Ids run 0x1000, 0x1010 and so on and are not reissued after removal, so a stale id finds
    // null.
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

std::shared_ptr<Handle> remove_handle(HINTERNET id) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handles.find(reinterpret_cast<std::uintptr_t>(id));
    if (it == r.handles.end()) return nullptr;
    // Moved out before the erase, so the last reference is not dropped under the lock.
    auto h = std::move(it->second);
    r.handles.erase(it);
    return h;
}

std::shared_ptr<Request> live_request(HINTERNET id) { return find_as<Request>(id, Kind::request); }

extern "C" DWORD GetLastError() { return last_error; }
extern "C" void SetLastError(DWORD code) { last_error = code; }

}  // namespace yat::platform::winhttp
