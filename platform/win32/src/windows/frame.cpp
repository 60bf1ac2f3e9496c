// Frame features kept as records per window.
#include "yat/platform/win32/frame.hpp"
#include "yat/platform/win32/faults.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include "world.hpp"
#include "yat/platform/win32/gdi.hpp"

namespace yat::platform::win32 {

namespace {

// Records are made by the first call that sets something for a window. They have their own lock,
// and live_window has released the world's lock before its callers take this one.
struct Frames {
    std::mutex mutex;
    std::map<HWND, FrameRecord> records;
};
// Never deleted, so calls made while the process shuts down and its static objects are destroyed
// still find the records.
Frames& frames() {
    static Frames* const instance = new Frames();
    return *instance;
}

// The answer is for the moment of the call, as the lock is released on return. Code that needs the
// window itself looks it up again, as SetWindowPlacement does.
bool live_window(HWND window, const char* call) {
    std::lock_guard lock(world().mutex);
    return owned_window(window, call) != nullptr;
}

}  // namespace

// Gives a copy, so the caller reads it without the lock. A window without a record reads as a
// default FrameRecord, and asking does not create one.
FrameRecord frame_record(HWND window) {
    std::lock_guard lock(frames().mutex);
    auto found = frames().records.find(window);
    return found == frames().records.end() ? FrameRecord{} : found->second;
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" BOOL GetWindowPlacement(HWND handle, WINDOWPLACEMENT* placement) {
    if (take_fault(Call::GetWindowPlacement)) return FALSE;
    if (placement == nullptr) return FALSE;
    std::lock_guard lock(world().mutex);
    Window* w = owned_window(handle, "GetWindowPlacement");
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    placement->flags = 0;
    // Minimised is tested first, so a window that has both style bits, maximised before it was
    // minimised, reports minimised. The next check lets hidden override either.
    placement->showCmd = (w->style & WS_MINIMIZE) != 0   ? SW_SHOWMINIMIZED
                         : (w->style & WS_MAXIMIZE) != 0 ? SW_MAXIMIZE
                                                         : SW_SHOWNORMAL;
    if ((w->style & WS_VISIBLE) == 0) placement->showCmd = SW_HIDE;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = w->restored;
    return TRUE;
}

extern "C" BOOL SetWindowPlacement(HWND handle, const WINDOWPLACEMENT* placement) {
    if (take_fault(Call::SetWindowPlacement)) return FALSE;
    if (placement == nullptr || !live_window(handle, "SetWindowPlacement")) return FALSE;
    const RECT& r = placement->rcNormalPosition;
    {
        // The normal rectangle is stored whatever state the window is in: a minimised or maximised
        // one does not move now but has a new place to come back to. The lock ends with this
        // block, before the window calls below.
        std::lock_guard lock(world().mutex);
        if (Window* w = find_window(handle)) w->restored = r;
    }
    // Only a window in its normal state is moved at once. The show command comes after, so the
    // window appears at its new place.
    if (!IsIconic(handle) && !IsZoomed(handle))
        SetWindowPos(handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(handle, static_cast<int>(placement->showCmd));
    return TRUE;
}

extern "C" BOOL SetWindowDisplayAffinity(HWND handle, DWORD affinity) {
    if (take_fault(Call::SetWindowDisplayAffinity)) return FALSE;
    // An unknown handle and an unknown affinity fail alike, before a record is made or changed.
    if (!live_window(handle, "SetWindowDisplayAffinity") ||
        (affinity != WDA_NONE && affinity != WDA_MONITOR && affinity != WDA_EXCLUDEFROMCAPTURE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(frames().mutex);
    frames().records[handle].affinity = affinity;
    return TRUE;
}

extern "C" BOOL GetWindowDisplayAffinity(HWND handle, DWORD* affinity) {
    if (take_fault(Call::GetWindowDisplayAffinity)) return FALSE;
    if (affinity == nullptr || !live_window(handle, "GetWindowDisplayAffinity")) return FALSE;
    *affinity = frame_record(handle).affinity;
    return TRUE;
}

extern "C" BOOL FlashWindowEx(FLASHWINFO* info) {
    if (take_fault(Call::FlashWindowEx)) return FALSE;
    if (info == nullptr || !live_window(info->hwnd, "FlashWindowEx")) return FALSE;
    std::lock_guard lock(frames().mutex);
    // Each call adds a copy to the list, so repeated flashes are kept in order and none replaces
    // another.
    frames().records[info->hwnd].flashes.push_back(*info);
    return FALSE;  // the window was not active before the call
}

extern "C" int SetWindowRgn(HWND handle, HRGN region, BOOL) {
    if (take_fault(Call::SetWindowRgn)) return 0;
    if (!live_window(handle, "SetWindowRgn")) return 0;
    std::lock_guard lock(frames().mutex);
    FrameRecord& record = frames().records[handle];
    // No region and an empty region differ: null clears the optional, while a region without
    // rectangles is stored as an empty list.
    if (region == nullptr) {
        record.region.reset();
        return 1;
    }
    std::optional<std::vector<RECT>> rects = take_region(region);  // the window owns it now
    // When the handle yields no region, the window keeps the one it had.
    if (!rects) return 0;
    record.region = std::move(*rects);
    return 1;
}

extern "C" HRESULT DwmExtendFrameIntoClientArea(HWND handle, const MARGINS* margins) {
    if (take_fault(Call::DwmExtendFrameIntoClientArea)) return E_FAIL;
    if (margins == nullptr || !live_window(handle, "DwmExtendFrameIntoClientArea"))
        return E_INVALIDARG;
    std::lock_guard lock(frames().mutex);
    // New margins replace the old ones and are not added to them, so all zeros undo an earlier
    // extension.
    frames().records[handle].extended = *margins;
    return S_OK;
}

// Answers that nothing was handled, so a window procedure that asks here first goes on to its own
// handling.
extern "C" BOOL DwmDefWindowProc(HWND, UINT, WPARAM, LPARAM, LRESULT* result) {
    if (result != nullptr) *result = 0;
    return FALSE;
}

// Collects the handles under the lock and calls `procedure` without it, so the callback may
// create, move or destroy windows. Windows created meanwhile are not visited.
extern "C" BOOL EnumChildWindows(HWND parent, WNDENUMPROC procedure, LPARAM data) {
    if (take_fault(Call::EnumChildWindows)) return FALSE;
    std::vector<HWND> children;
    {
        std::lock_guard lock(world().mutex);
        std::vector<HWND> pending;
        if (Window* w = owned_window(parent, "EnumChildWindows")) pending = w->children;
        while (!pending.empty()) {
            HWND child = pending.front();
            pending.erase(pending.begin());
            children.push_back(child);
            // Children go to the front of the list, which gives depth-first order: for A with
            // children A1 and A2, and then B, the order is A, A1, A2, B.
            if (Window* c = find_window(child)) pending.insert(pending.begin(), c->children.begin(), c->children.end());
        }
    }
    // A window destroyed by an earlier callback is skipped and the walk goes on; only a zero from
    // `procedure` ends it. The result is TRUE either way.
    for (HWND child : children)
        if (IsWindow(child) && !procedure(child, data)) break;
    return TRUE;
}
