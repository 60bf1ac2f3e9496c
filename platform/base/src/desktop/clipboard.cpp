/*
 * Emulates the Win32 clipboard and global memory calls over one in-process store guarded by one
 * mutex, and exchanges Unicode text with an installed shared clipboard. A block starts in
 * GlobalAlloc and belongs to its caller until GlobalFree deletes it or SetClipboardData hands it
 * to the store. Callers change and read data between OpenClipboard and CloseClipboard, and the
 * close publishes the text if the clipboard was emptied or its text set. Questions to the shared
 * clipboard are asked with the mutex released, so state is checked again afterwards.
 */
#include "yat/platform/clipboard.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "yat/platform/shared_clipboard.hpp"
#include "yat/platform/wide_text.hpp"

namespace {

struct GlobalBlock {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
};

struct ClipboardStore {
    std::mutex mutex;
    yat::platform::ClipboardFaults faults;
    bool open = false;
    // What the opener changed, published to other programs when it closes.
    bool emptied = false;
    // Raised by SetClipboardData alone; put_clipboard_block leaves it as it is, so text placed
    // that way does not by itself cause a publication at close.
    bool text_set = false;
    std::map<UINT, std::unique_ptr<GlobalBlock>> blocks;
    // The text another program held at the last read, kept until the next read
    // or emptying, as a block of the clipboard's.
    std::unique_ptr<GlobalBlock> fetched;
    std::set<GlobalBlock*> loose;  // allocated, not taken by the store
    std::vector<std::u16string> format_names;  // by id - 0xC000
};

// Leaked on purpose: detached threads may use it during exit.
ClipboardStore& store() {
    static ClipboardStore* const instance = new ClipboardStore();
    return *instance;
}

std::atomic<yat::platform::SharedClipboard*> installed_shared_clipboard{nullptr};

constexpr UINT first_format_id = 0xC000;

// A block a caller may lock: one of its own, or one the clipboard holds and
// handed out through GetClipboardData.
bool known_block(const ClipboardStore& s, GlobalBlock* block) {
    // Handles are compared by address and not dereferenced until they are found here, so an
    // unknown pointer is turned away without being read.
    if (s.loose.contains(block) || (block != nullptr && block == s.fetched.get())) return true;
    return std::ranges::any_of(s.blocks, [&](const auto& entry) { return entry.second.get() == block; });
}

// The shared clipboard to ask for the format, or null when the store answers:
// other formats stay in the process, and so does text the opener has just
// emptied or set.
yat::platform::SharedClipboard* shared_for(const ClipboardStore& s, UINT format) {
    // The two flags count only while the clipboard is open: they keep their values after a close,
    // and the next OpenClipboard resets them.
    if (format != CF_UNICODETEXT || (s.open && (s.emptied || s.text_set))) return nullptr;
    return yat::platform::shared_clipboard();
}

// The store's text up to its terminator; none when it holds no text.
std::optional<std::u16string> text_in(const ClipboardStore& s) {
    auto found = s.blocks.find(CF_UNICODETEXT);
    if (found == s.blocks.end()) return std::nullopt;
    const std::vector<std::uint8_t>& bytes = found->second->bytes;
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    // Without a terminator find gives npos, and min then keeps the whole text.
    text.resize(std::min(text.size(), text.find(u'\0')));
    return text;
}

std::unique_ptr<GlobalBlock> block_of_text(const std::u16string& text) {
    auto block = std::make_unique<GlobalBlock>();
    // One unit more than the text, for the terminator that c_str() supplies: "ab" takes 6 bytes.
    block->bytes.resize((text.size() + 1) * sizeof(char16_t));
    std::memcpy(block->bytes.data(), text.c_str(), block->bytes.size());
    return block;
}

}  // namespace

UINT RegisterClipboardFormatW(LPCWSTR name) {
    if (name == nullptr || name[0] == 0) return 0;
    auto& s = store();
    std::lock_guard lock(s.mutex);
    std::u16string_view wanted(name);
    // An id is the name's index plus 0xC000, so names must never be removed or reordered. A name
    // that matches an earlier one gets the earlier id.
    for (std::size_t i = 0; i < s.format_names.size(); ++i)
        if (yat::platform::same_name(s.format_names[i], wanted)) return first_format_id + static_cast<UINT>(i);
    // At most 0x3FFF names are kept, so the last id given out is 0xC000 + 0x3FFE = 0xFFFE.
    if (s.format_names.size() >= 0x3FFF) return 0;  // the id range is full
    s.format_names.emplace_back(wanted);
    return first_format_id + static_cast<UINT>(s.format_names.size() - 1);
}

int GetClipboardFormatNameW(UINT format, LPWSTR name, int capacity) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (format < first_format_id || format - first_format_id >= s.format_names.size() || name == nullptr ||
        capacity <= 0)
        return 0;
    const std::u16string& known = s.format_names[format - first_format_id];
    // One unit is kept back for the terminator, which copy() does not write: a 10-unit name with
    // capacity 4 yields 3 units, and 3 is returned.
    std::size_t copied = std::min(known.size(), static_cast<std::size_t>(capacity - 1));
    known.copy(name, copied);
    name[copied] = 0;
    return static_cast<int>(copied);
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT capacity) {
    // Works on a copy of the block, so the parsing below needs no lock.
    std::vector<std::uint8_t> bytes = yat::platform::global_block_bytes(drop);
    if (bytes.size() < sizeof(DROPFILES)) return 0;
    DROPFILES head;
    std::memcpy(&head, bytes.data(), sizeof head);
    // Only wide lists are read. pFiles is a byte offset from the start of the block; one equal to
    // the block's size leaves an empty list.
    if (!head.fWide || head.pFiles > bytes.size()) return 0;
    std::u16string names((bytes.size() - head.pFiles) / 2, u'\0');
    std::memcpy(names.data(), bytes.data() + head.pFiles, names.size() * 2);
    UINT count = 0;
    // Names follow each other, each with its terminator, and an empty name ends the list: "a",
    // "bc", "" gives count 2, with "bc" found at unit 2. A last name without a terminator is not
    // counted.
    for (std::size_t at = 0; at < names.size() && names[at] != 0; ++count) {
        std::size_t end = names.find(u'\0', at);
        if (end == std::u16string::npos) break;
        if (count == index) {
            auto length = static_cast<UINT>(end - at);
            if (file != nullptr && capacity > 0) {
                UINT copied = std::min(length, capacity - 1);
                names.copy(file, copied, at);
                file[copied] = 0;
                return copied;
            }
            // With no buffer the caller learns the length, not counting the terminator it must
            // make room for.
            return length;
        }
        at = end + 1;
    }
    return index == 0xFFFFFFFF ? count : 0;
}

BOOL OpenClipboard(HWND) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    // There is one opener at a time and no nesting: a second open fails even for the caller that
    // holds it, since the window is not looked at.
    if (s.faults.open || s.open) return 0;
    s.open = true;
    s.emptied = false;
    s.text_set = false;
    return 1;
}

BOOL EmptyClipboard() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (s.faults.empty || !s.open) return 0;
    // Frees the blocks, so handles obtained from GetClipboardData before this are no longer valid.
    s.blocks.clear();
    s.fetched.reset();
    s.emptied = true;
    return 1;
}

HANDLE SetClipboardData(UINT format, HANDLE block) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto* global = static_cast<GlobalBlock*>(block);
    // A refused block stays the caller's to free. Null is never in the loose set, so it is refused
    // too.
    if (s.faults.set_data || !s.open || !s.loose.contains(global)) return nullptr;
    // Ownership moves from the caller to the store: from here GlobalFree no longer accepts the
    // block, and the reset frees whatever the format held before.
    s.loose.erase(global);
    s.blocks[format].reset(global);
    if (format == CF_UNICODETEXT) s.text_set = true;
    return block;
}

HANDLE GetClipboardData(UINT format) {
    auto& s = store();
    yat::platform::SharedClipboard* shared = nullptr;
    {
        std::lock_guard lock(s.mutex);
        if (!s.open) return nullptr;
        shared = shared_for(s, format);
        if (shared == nullptr) {
            auto found = s.blocks.find(format);
            return found == s.blocks.end() ? nullptr : found->second.get();
        }
    }
    // Asked without the lock: the other program may take a while to answer.
    std::optional<std::u16string> text;
    const bool own = shared->holds_offer();
    if (!own) text = shared->text_of_other_program();
    std::lock_guard lock(s.mutex);
    // The clipboard may have been closed while the lock was released.
    if (!s.open) return nullptr;
    // While this process's own offer stands, the store's block is the answer and nothing is
    // fetched.
    if (own) {
        auto found = s.blocks.find(format);
        return found == s.blocks.end() ? nullptr : found->second.get();
    }
    // Replaces the block of the previous fetch, which ends the life of the handle returned for it.
    // No text leaves null here, which is also the result.
    s.fetched = text ? block_of_text(*text) : nullptr;
    return s.fetched.get();
}

BOOL IsClipboardFormatAvailable(UINT format) {
    auto& s = store();
    yat::platform::SharedClipboard* shared = nullptr;
    {
        std::lock_guard lock(s.mutex);
        shared = shared_for(s, format);
        if (shared == nullptr) return s.blocks.contains(format);
    }
    if (!shared->holds_offer()) return shared->other_program_offers_text();
    std::lock_guard lock(s.mutex);
    return s.blocks.contains(format);
}

BOOL CloseClipboard() {
    auto& s = store();
    // Two levels: an empty outer value means nothing changed and nothing is published, while an
    // empty inner one publishes that there is no text now.
    std::optional<std::optional<std::u16string>> published;
    {
        std::lock_guard lock(s.mutex);
        if (!s.open) return 0;
        if (s.emptied || s.text_set) published = text_in(s);
    }
    // Offered while the clipboard is still open, so two closers publish in the
    // order they changed it; a close that changed nothing leaves the owner be.
    if (published) {
        if (auto* shared = yat::platform::shared_clipboard()) shared->offer_text(*published);
    }
    std::lock_guard lock(s.mutex);
    s.open = false;
    return 1;
}

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    if (s.faults.alloc) return nullptr;
    // The flags are ignored and the bytes always start as zeros.
    auto* block = new GlobalBlock{std::vector<std::uint8_t>(bytes), 0};
    s.loose.insert(block);
    return block;
}

LPVOID GlobalLock(HGLOBAL block) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto* global = static_cast<GlobalBlock*>(block);
    if (s.faults.lock || !known_block(s, global)) return nullptr;
    ++global->locks;
    return global->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto* global = static_cast<GlobalBlock*>(block);
    if (!known_block(s, global) || global->locks == 0) return 0;
    // Zero is returned both for the last unlock and for a refused one: with two locks held, the
    // first call returns 1 and the second 0.
    return --global->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto* global = static_cast<GlobalBlock*>(block);
    // Only a block still owned by a caller can be freed. One the clipboard took comes back
    // unchanged, which is how failure is reported.
    if (!s.loose.erase(global)) return block;
    delete global;
    return nullptr;
}

namespace yat::platform {

void install_shared_clipboard(SharedClipboard* provider) {
    // The release pairs with the acquire in shared_clipboard(), so a thread that sees the pointer
    // also sees the provider's earlier set-up. The provider is not owned here and must outlive its
    // use.
    installed_shared_clipboard.store(provider, std::memory_order_release);
}

SharedClipboard* shared_clipboard() { return installed_shared_clipboard.load(std::memory_order_acquire); }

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
    // Skips the open check and the faults, and frees the format's previous block.
    s.blocks[format] = std::make_unique<GlobalBlock>(GlobalBlock{std::move(bytes), 0});
}

bool clipboard_is_open() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return s.open;
}

std::vector<std::uint8_t> global_block_bytes(HGLOBAL block) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto* global = static_cast<GlobalBlock*>(block);
    // Null gives no bytes; any other handle is read without a lookup, so it must point to a live
    // block.
    return global == nullptr ? std::vector<std::uint8_t>() : global->bytes;
}

std::size_t global_blocks_in_use() {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    // Counts blocks still owned by callers; those held by the clipboard or fetched from another
    // program are left out.
    return s.loose.size();
}

}  // namespace yat::platform

SIZE_T GlobalSize(HGLOBAL block) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto* global = static_cast<GlobalBlock*>(block);
    return known_block(s, global) ? global->bytes.size() : 0;
}
