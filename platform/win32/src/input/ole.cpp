// Drop targets of windows, data objects over global memory, and simulated drags.
#include "yat/platform/win32/ole.hpp"
#include "yat/platform/win32/faults.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "yat/platform/win32/counted.hpp"
#include "world.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

// The registry shared by RegisterDragDrop, RevokeDragDrop and target_at. An entry holds one
// reference to its target, taken on registering and given back on revoking, and its mutex guards
// every look at the map.
struct Targets {
    std::mutex mutex;
    std::map<HWND, IDropTarget*> by_window;
};
Targets& targets() {
    // Allocated once and never deleted, so a window revoked while the process is tearing down its
    // statics still finds the map and the mutex.
    static Targets* const instance = new Targets();
    return *instance;
}

using Blocks = std::vector<std::pair<UINT, std::vector<std::uint8_t>>>;

class FormatList final : public Counted<IEnumFORMATETC> {
public:
    explicit FormatList(std::vector<FORMATETC> formats, std::size_t next = 0)
        : Counted(IID_IEnumFORMATETC), formats_(std::move(formats)), next_(next) {}
    HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
        // Gives as many formats as are left and moves the position past them. With three formats
        // and the position at 2, a request for two writes one, reports 1 fetched and returns
        // S_FALSE_VALUE.
        ULONG given = 0;
        while (given < count && next_ < formats_.size()) out[given++] = formats_[next_++];
        if (fetched != nullptr) *fetched = given;
        return given == count ? S_OK : S_FALSE_VALUE;
    }
    HRESULT Skip(ULONG count) override {
        next_ = std::min(formats_.size(), next_ + count);
        return next_ < formats_.size() ? S_OK : S_FALSE_VALUE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }
    // The copy starts at this enumerator's present position, not at the first format, and the two
    // move on separately from there.
    HRESULT Clone(IEnumFORMATETC** copy) override {
        if (copy == nullptr) return E_INVALIDARG;
        *copy = new FormatList(formats_, next_);
        return S_OK;
    }

private:
    static constexpr HRESULT S_FALSE_VALUE = 1;
    std::vector<FORMATETC> formats_;
    std::size_t next_;
};

// A read-only data object: its blocks are fixed at construction and handed out as copies. When two
// blocks share a format, find stops at the first, so the later one is listed by EnumFormatEtc but
// not reached by GetData.
class BlockData final : public Counted<IDataObject> {
public:
    explicit BlockData(Blocks blocks) : Counted(IID_IDataObject), blocks_(std::move(blocks)) {}
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return E_INVALIDARG;
        // Doing the query first is what makes the unchecked use of find's result below valid: past
        // this point the format is known to be present.
        HRESULT usable = QueryGetData(format);
        if (usable != S_OK) return usable;
        const std::vector<std::uint8_t>& bytes = find(format->cfFormat)->second;
        // Each reader gets a block of its own to free.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (block == nullptr) return static_cast<HRESULT>(0x8007000E);  // E_OUTOFMEMORY
        // An empty block skips the copy, as there is nothing to lock or read from.
        if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
        return S_OK;
    }
    HRESULT QueryGetData(FORMATETC* format) override {
        if (format == nullptr) return E_INVALIDARG;
        if (find(format->cfFormat) == blocks_.end()) return DV_E_FORMATETC;
        // The medium field is a set of bits, so a caller offering TYMED_HGLOBAL together with
        // other media is accepted. The format is checked before it, so an unknown format gives
        // DV_E_FORMATETC whatever the medium.
        if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
        return S_OK;
    }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (formats == nullptr) return E_INVALIDARG;
        // Data flows only out of this object; there is no SetData side to enumerate.
        if (direction != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> list;
        for (const auto& [format, bytes] : blocks_)
            list.push_back(FORMATETC{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        *formats = new FormatList(std::move(list));
        return S_OK;
    }

private:
    Blocks::const_iterator find(UINT format) const {
        return std::ranges::find(blocks_, format, &Blocks::value_type::first);
    }
    Blocks blocks_;
};

// The registered target of the topmost window under the point, and its window.
std::pair<HWND, IDropTarget*> target_at(POINT at) {
    // Relies on the windows coming topmost first, because the first hit ends the search. A window
    // without a target still covers those beneath it and yields a null target.
    for (HWND window : top_level_windows()) {
        RECT rect;
        GetWindowRect(window, &rect);
        // The right and bottom edges lie outside: for a window from 0 to 100, x = 99 hits and x =
        // 100 misses, so windows standing side by side do not both claim the shared edge.
        if (at.x < rect.left || at.x >= rect.right || at.y < rect.top || at.y >= rect.bottom) continue;
        std::lock_guard lock(targets().mutex);
        auto found = targets().by_window.find(window);
        return {window, found == targets().by_window.end() ? nullptr : found->second};
    }
    return {nullptr, nullptr};
}

}  // namespace

IDataObject* make_data_object(std::vector<std::pair<UINT, std::vector<std::uint8_t>>> blocks) {
    return new BlockData(std::move(blocks));
}

// Lays out a DROPFILES header followed by the names, each ended by a zero and the list by one
// more. For "a" and "b" that is five UTF-16 units, 10 bytes after the header.
std::vector<std::uint8_t> file_drop_block(const std::vector<std::u16string>& files) {
    std::u16string names;
    for (const auto& f : files) names += f + u'\0';
    names += u'\0';
    // The first field is the offset of the names from the start of the block, here right behind
    // the header; the final TRUE says that they are wide characters.
    DROPFILES head{sizeof(DROPFILES), POINT{0, 0}, FALSE, TRUE};
    std::vector<std::uint8_t> bytes(sizeof head + names.size() * sizeof(char16_t));
    std::memcpy(bytes.data(), &head, sizeof head);
    std::memcpy(bytes.data() + sizeof head, names.data(), names.size() * sizeof(char16_t));
    return bytes;
}

std::vector<std::uint8_t> unicode_text_block(std::u16string_view text) {
    // One unit more than the text, zeroed as the terminator: "Hi" takes 6 bytes, the last two
    // zero.
    std::vector<std::uint8_t> bytes((text.size() + 1) * sizeof(char16_t), 0);
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
    return bytes;
}

// Walks the path point by point, calling DragEnter, DragOver and DragLeave as the target beneath
// changes, and ends on the last point with a Drop or a DragLeave. An empty path, or one ending
// over no target, returns DROPEFFECT_NONE.
DWORD simulate_drag(IDataObject* data, const std::vector<POINT>& path, DWORD keys) {
    IDropTarget* current = nullptr;
    DWORD effect = DROPEFFECT_NONE;
    for (std::size_t i = 0; i < path.size(); ++i) {
        POINTL at{path[i].x, path[i].y};
        IDropTarget* under = target_at(path[i]).second;
        // Targets are compared, not windows, so moving between two windows registered with the
        // same target counts as DragOver.
        if (under != current) {
            if (current != nullptr) current->DragLeave();
            current = under;
            effect = DROPEFFECT_COPY;
            if (current != nullptr) current->DragEnter(data, keys, at, &effect);
        } else if (current != nullptr) {
            // The effect is both input and output, so it is offered afresh for each step;
            // otherwise a refusal at one point would carry over to the next.
            effect = DROPEFFECT_COPY;
            current->DragOver(keys, at, &effect);
        }
        if (i + 1 == path.size() && current != nullptr) {
            // The target's latest answer decides: after a refusal it gets DragLeave in place of
            // Drop, so an entered target is always told how the drag ended.
            if (effect == DROPEFFECT_NONE) {
                current->DragLeave();
                return DROPEFFECT_NONE;
            }
            current->Drop(data, keys, at, &effect);
            return effect;
        }
    }
    return DROPEFFECT_NONE;
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
    if (take_fault(Call::RegisterDragDrop)) return E_FAIL;
    if (target == nullptr) return E_INVALIDARG;
    {
        // The world's lock is let go before the registry's is taken, so the two are not held
        // together here.
        std::lock_guard lock(world().mutex);
        if (owned_window(window, "RegisterDragDrop") == nullptr) return DRAGDROP_E_INVALIDHWND;
    }
    std::lock_guard lock(targets().mutex);
    if (targets().by_window.contains(window)) return DRAGDROP_E_ALREADYREGISTERED;
    // Counted only once every check has passed, so a refused registration leaves the target's
    // count as it was.
    target->AddRef();
    targets().by_window.emplace(window, target);
    return S_OK;
}

extern "C" HRESULT RevokeDragDrop(HWND window) {
    if (take_fault(Call::RevokeDragDrop)) return E_FAIL;
    IDropTarget* target = nullptr;
    {
        std::lock_guard lock(targets().mutex);
        auto found = targets().by_window.find(window);
        if (found == targets().by_window.end()) return DRAGDROP_E_NOTREGISTERED;
        target = found->second;
        targets().by_window.erase(found);
    }
    // Released after the lock is gone: this may be the last reference, and a target's clean-up
    // that came back to the registry would block on a mutex its own thread holds.
    target->Release();
    return S_OK;
}

extern "C" void ReleaseStgMedium(STGMEDIUM* medium) {
    if (take_fault(Call::ReleaseStgMedium)) return;
    if (medium == nullptr) return;
    // An owner given in the medium frees the block its own way, so GlobalFree is used only when
    // there is none.
    if (medium->pUnkForRelease != nullptr)
        medium->pUnkForRelease->Release();
    else if (medium->hGlobal != nullptr)
        GlobalFree(medium->hGlobal);
    // Clearing both fields makes a second call on the same medium do nothing.
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}
