/*
 * Keeps a clipboard in process memory behind the Win32 clipboard and global memory calls. A block
 * starts out loose from `GlobalAlloc`, is filled through `GlobalLock`, and passes to the store
 * under its format by `SetClipboardData`, which needs the clipboard open. One mutex guards all of
 * this state. Settable faults make chosen calls fail, and the functions in `yat::platform` look at
 * or place blocks without opening the clipboard.
 */
#include "yat/platform/clipboard.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

// A global handle is the address of one of these. `GlobalLock` gives out a pointer into `bytes`,
// so the vector must not be resized while the block is in use.
struct GlobalBlock {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
};

struct ClipboardStore {
    std::mutex mutex;
    yat::platform::ClipboardFaults faults;
    bool open = false;
    std::map<UINT, std::unique_ptr<GlobalBlock>> blocks;
    std::set<GlobalBlock*> loose;  // allocated, not taken by the store
};

// Leaked on purpose: detached threads may use it during exit.
ClipboardStore& store() {
    static ClipboardStore* const instance = new ClipboardStore();
    return *instance;
}

}  // namespace

BOOL OpenClipboard(HWND) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (s.faults.open || s.open) return 0;
    s.open = true;
    return 1;
}

BOOL EmptyClipboard() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (s.faults.empty || !s.open) return 0;
    s.blocks.clear();
    return 1;
}

// On success the store owns the block and deletes any earlier one of that format. The handle is no
// longer loose, so `GlobalLock` and `GlobalFree` refuse it from then on. On failure the caller
// still owns it.
HANDLE SetClipboardData(UINT format, HANDLE block) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto* global = static_cast<GlobalBlock*>(block);
    if (s.faults.set_data || !s.open || !s.loose.contains(global)) return nullptr;
    s.loose.erase(global);
    s.blocks[format].reset(global);
    return block;
}

BOOL CloseClipboard() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (!s.open) return 0;
    s.open = false;
    return 1;
}

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (s.faults.alloc) return nullptr;
    auto* block = new GlobalBlock{std::vector<std::uint8_t>(bytes), 0};
    s.loose.insert(block);
    return block;
}

LPVOID GlobalLock(HGLOBAL block) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto* global = static_cast<GlobalBlock*>(block);
    if (s.faults.lock || !s.loose.contains(global)) return nullptr;
    ++global->locks;
    return global->bytes.data();
}

// Answers whether the block is still locked: after two locks the first unlock gives 1 and the
// second 0. A handle that is not loose, or not locked, also gives 0.
BOOL GlobalUnlock(HGLOBAL block) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto* global = static_cast<GlobalBlock*>(block);
    if (!s.loose.contains(global) || global->locks == 0) return 0;
    return --global->locks > 0;
}

// Null means freed; a refused handle comes back as it was. The lookup compares addresses only, so
// an unknown handle is not dereferenced.
HGLOBAL GlobalFree(HGLOBAL block) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto* global = static_cast<GlobalBlock*>(block);
    if (!s.loose.erase(global)) return block;
    delete global;
    return nullptr;
}

namespace yat::platform {

ClipboardFaults clipboard_faults() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return s.faults;
}

void set_clipboard_faults(ClipboardFaults faults) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    s.faults = faults;
}

std::optional<std::vector<std::uint8_t>> clipboard_block(UINT format) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto found = s.blocks.find(format);
    if (found == s.blocks.end()) return std::nullopt;
    return found->second->bytes;
}

void put_clipboard_block(UINT format, std::vector<std::uint8_t> bytes) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    s.blocks[format] = std::make_unique<GlobalBlock>(GlobalBlock{std::move(bytes), 0});
}

bool clipboard_is_open() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return s.open;
}

// Counts blocks their callers still have to free; those the clipboard took are left out.
std::size_t global_blocks_in_use() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return s.loose.size();
}

}  // namespace yat::platform
