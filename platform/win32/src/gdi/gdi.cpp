// Device contexts, DIB sections, fonts and icons as plain records.
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/win32/faults.hpp"

#include "yat/platform/win32/frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

namespace yat::platform::win32 {

namespace {

// `pixels` is filled by `CreateDIBSection` alone; a bitmap from `CreateBitmap` has its dimensions
// and depth but an empty vector.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 32;
    std::vector<std::uint32_t> pixels;  // 32-bit: BGRA, top-down rows
};
struct Font {
    int height = 0;
};
// The selected objects are kept as handles and not as pointers. `DrawTextW` looks them up again at
// each call, so a handle no longer in the map reads as null there.
struct Context {
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF text_colour = 0;
    int background_mode = 2;  // OPAQUE
};
struct Icon {
    IconPixels colour;
    std::vector<IconPixels> family;  // the other images of the file it was loaded from
};
struct Cursor {
    int id = 0;
};
// Rectangles that do not overlap.
struct Region {
    std::vector<RECT> rects;
};
using Object = std::variant<Bitmap, Font, Context, Icon, Cursor, Region>;

// One mutex guards both maps and the objects in them. It is not recursive: the exported functions
// and the accessors take it once, and the helpers `as` and `keep` expect it to be held already.
// Calling a locking function while holding it would deadlock.
struct Objects {
    std::mutex mutex;
    std::map<void*, std::unique_ptr<Object>> live;
    std::map<std::uintptr_t, HCURSOR> system_cursors;  // made once, never freed
};
// Allocated once and never destroyed, so handles can still be used by code that runs during static
// destruction.
Objects& objects() {
    static Objects* const instance = new Objects();
    return *instance;
}

// Null for a handle that is not in the map and for one of another kind. That makes it the type
// check of every call taking a handle. The pointer is good only while the lock is held and the
// object stays in the map.
template <class T>
T* as(void* handle) {
    auto found = objects().live.find(handle);
    return found == objects().live.end() ? nullptr : std::get_if<T>(found->second.get());
}

// The handle is the address of the heap object itself. Moving the `unique_ptr` into the map does
// not move the object, so the address taken before stays right.
void* keep(Object object) {
    auto owned = std::make_unique<Object>(std::move(object));
    void* handle = owned.get();
    objects().live.emplace(handle, std::move(owned));
    return handle;
}

// Right and bottom are exclusive, so a rectangle with equal left and right covers nothing.
bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// `a` without `b`: up to four rectangles around the cut.
std::vector<RECT> subtract(const RECT& a, const RECT& b) {
    // Top and bottom parts take the full width of `a`, left and right parts only the height of the
    // cut, so the parts never overlap. Cutting (2,2,8,8) from (0,0,10,10) gives (0,0,10,2),
    // (0,8,10,10), (0,2,2,8) and (8,2,10,8). A cut along an edge makes some parts empty, and those
    // are dropped.
    RECT cut{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (empty(cut)) return {a};
    std::vector<RECT> parts{RECT{a.left, a.top, a.right, cut.top}, RECT{a.left, cut.bottom, a.right, a.bottom},
                            RECT{a.left, cut.top, cut.left, cut.bottom}, RECT{cut.right, cut.top, a.right, cut.bottom}};
    std::erase_if(parts, empty);
    return parts;
}

}  // namespace

// Consumes the region: its rectangles move to the caller and the handle is dead afterwards. An
// unknown handle gives nullopt, which differs from a live region that covers nothing and gives an
// empty vector.
std::optional<std::vector<RECT>> take_region(HRGN handle) {
    std::lock_guard lock(objects().mutex);
    Region* region = as<Region>(handle);
    if (region == nullptr) return std::nullopt;
    std::vector<RECT> rects = std::move(region->rects);
    objects().live.erase(handle);
    return rects;
}

IconPixels icon_pixels(HICON handle) {
    std::lock_guard lock(objects().mutex);
    Icon* icon = as<Icon>(handle);
    return icon == nullptr ? IconPixels{} : icon->colour;
}

// The icon's own image comes first, then the others of its file. They are copies, so they stay
// usable after the icon is destroyed.
std::vector<IconPixels> icon_images(HICON handle) {
    std::lock_guard lock(objects().mutex);
    Icon* icon = as<Icon>(handle);
    if (icon == nullptr) return {};
    std::vector<IconPixels> images{icon->colour};
    images.insert(images.end(), icon->family.begin(), icon->family.end());
    return images;
}

HICON keep_icon(IconPixels colour, std::vector<IconPixels> family) {
    std::lock_guard lock(objects().mutex);
    return keep(Icon{std::move(colour), std::move(family)});
}

std::size_t gdi_objects_in_use() {
    std::lock_guard lock(objects().mutex);
    std::size_t count = objects().live.size();
    // `LoadCursorW` enters a system cursor in both maps, so the subtraction keeps these shared
    // cursors out of a leak count.
    return count - objects().system_cursors.size();
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" HDC CreateCompatibleDC(HDC) {
    if (take_fault(Call::CreateCompatibleDC)) return nullptr;
    std::lock_guard lock(objects().mutex);
    return keep(Context{});
}

extern "C" BOOL DeleteDC(HDC dc) {
    if (take_fault(Call::DeleteDC)) return FALSE;
    std::lock_guard lock(objects().mutex);
    if (as<Context>(dc) == nullptr) return FALSE;
    objects().live.erase(dc);
    return TRUE;
}

extern "C" HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    if (take_fault(Call::CreateDIBSection)) return nullptr;
    if (info == nullptr || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biWidth <= 0 ||
        info->bmiHeader.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(objects().mutex);
    Bitmap bitmap;
    bitmap.width = info->bmiHeader.biWidth;
    bitmap.height = std::abs(info->bmiHeader.biHeight);
    bitmap.pixels.assign(static_cast<std::size_t>(bitmap.width) * bitmap.height, 0);
    HBITMAP handle = keep(std::move(bitmap));
    // The pointer leads straight into the bitmap's vector, so what the caller writes is what
    // `DrawTextW` and `CreateIconIndirect` see. It is taken after `keep` has stored the bitmap,
    // and holds until `DeleteObject`; nothing may resize the vector in between.
    if (bits != nullptr) *bits = as<Bitmap>(handle)->pixels.data();
    return handle;
}

extern "C" HBITMAP CreateBitmap(int width, int height, UINT, UINT bits_per_pixel, const void*) {
    if (take_fault(Call::CreateBitmap)) return nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    std::lock_guard lock(objects().mutex);
    Bitmap bitmap{width, height, static_cast<int>(bits_per_pixel), {}};
    return keep(std::move(bitmap));
}

extern "C" HFONT CreateFontW(int height, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                             LPCWSTR) {
    if (take_fault(Call::CreateFontW)) return nullptr;
    std::lock_guard lock(objects().mutex);
    return keep(Font{height});
}

// The kind of object decides which slot is swapped, and the previous handle is returned so the
// caller can put it back. Both slots of a new context are null, so its first selection returns
// null as well.
extern "C" HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (take_fault(Call::SelectObject)) return nullptr;
    std::lock_guard lock(objects().mutex);
    Context* context = as<Context>(dc);
    if (context == nullptr) return nullptr;
    if (as<Bitmap>(object) != nullptr) return std::exchange(context->bitmap, object);
    if (as<Font>(object) != nullptr) return std::exchange(context->font, object);
    return nullptr;
}

extern "C" BOOL DeleteObject(HGDIOBJ object) {
    if (take_fault(Call::DeleteObject)) return FALSE;
    std::lock_guard lock(objects().mutex);
    // Contexts and icons are refused here; they go through `DeleteDC` and `DestroyIcon`.
    if (as<Bitmap>(object) == nullptr && as<Font>(object) == nullptr && as<Region>(object) == nullptr) return FALSE;
    objects().live.erase(object);
    return TRUE;
}

extern "C" COLORREF SetTextColor(HDC dc, COLORREF colour) {
    if (take_fault(Call::SetTextColor)) return 0;
    std::lock_guard lock(objects().mutex);
    Context* context = as<Context>(dc);
    return context == nullptr ? 0xFFFFFFFF : std::exchange(context->text_colour, colour);
}

extern "C" int SetBkMode(HDC dc, int mode) {
    if (take_fault(Call::SetBkMode)) return 0;
    std::lock_guard lock(objects().mutex);
    Context* context = as<Context>(dc);
    return context == nullptr ? 0 : std::exchange(context->background_mode, mode);
}

// Stands in for text with one filled square, whatever the characters are. It is clipped to the
// bitmap and not to `rect`, and the return value is the font height, 16 when no font is selected.
extern "C" int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
    if (take_fault(Call::DrawTextW)) return 0;
    std::lock_guard lock(objects().mutex);
    Context* context = as<Context>(dc);
    if (context == nullptr || rect == nullptr || text == nullptr) return 0;
    Bitmap* bitmap = as<Bitmap>(context->bitmap);
    Font* font = as<Font>(context->font);
    int font_height = font == nullptr ? 16 : std::abs(font->height);
    if (count == 0 || (count < 0 && text[0] == 0) || bitmap == nullptr || bitmap->bits_per_pixel != 32)
        return font_height;
    // A font height of -16 counts as 16 and gives a side of 11 (11.2 rounded). Centred in a
    // rectangle 31 wide it starts 10 from the left. Vertical centring needs DT_SINGLELINE too, as
    // in Windows.
    int side = static_cast<int>(std::lround(0.7 * font_height));
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    int left = (format & DT_CENTER) != 0 ? rect->left + (width - side) / 2 : rect->left;
    int top = (format & DT_VCENTER) != 0 && (format & DT_SINGLELINE) != 0 ? rect->top + (height - side) / 2 : rect->top;
    COLORREF c = context->text_colour;  // red in the low byte
    // Swaps red and blue: 0x00332211 becomes 0x00112233. The top byte stays 0, so drawn pixels
    // have zero alpha and a caller that needs them opaque must set it.
    std::uint32_t bgra = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    for (int y = std::max(top, 0); y < std::min(top + side, bitmap->height); ++y)
        for (int x = std::max(left, 0); x < std::min(left + side, bitmap->width); ++x)
            bitmap->pixels[static_cast<std::size_t>(y) * bitmap->width + x] = bgra;
    return font_height;
}

// Drawing is finished when each call returns, so there is nothing to wait for.
extern "C" BOOL GdiFlush() { return TRUE; }

extern "C" HICON CreateIconIndirect(ICONINFO* info) {
    if (take_fault(Call::CreateIconIndirect)) return nullptr;
    if (info == nullptr) return nullptr;
    std::lock_guard lock(objects().mutex);
    Bitmap* colour = as<Bitmap>(info->hbmColor);
    Bitmap* mask = as<Bitmap>(info->hbmMask);
    if (colour == nullptr || mask == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The pixels are copied, so the caller still owns both bitmaps and may delete them straight
    // away. The mask has to be a live bitmap but its content is not used.
    return keep(Icon{IconPixels{colour->width, colour->height, colour->pixels}, {}});
}

extern "C" BOOL DestroyIcon(HICON icon) {
    if (take_fault(Call::DestroyIcon)) return FALSE;
    std::lock_guard lock(objects().mutex);
    if (as<Icon>(icon) == nullptr && as<Cursor>(icon) == nullptr) return FALSE;
    objects().live.erase(icon);
    return TRUE;
}

extern "C" HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (take_fault(Call::LoadCursorW)) return nullptr;
    // A system cursor is named by a number carried in the pointer itself, so `name` is never read
    // as text.
    auto id = reinterpret_cast<std::uintptr_t>(name);
    // The system cursors: IDC_ARROW (32512) to IDC_PERSON (32672).
    if (instance != nullptr || id < 32512 || id > 32672) {
        SetLastError(1813);  // ERROR_RESOURCE_TYPE_NOT_FOUND
        return nullptr;
    }
    std::lock_guard lock(objects().mutex);
    // The lookup creates a null entry the first time, which is then filled through the reference.
    // Loading 32512 twice gives the same handle.
    HCURSOR& cursor = objects().system_cursors[id];
    if (cursor == nullptr) cursor = keep(Cursor{static_cast<int>(id)});
    return cursor;
}

extern "C" HCURSOR CreateCursor(HINSTANCE, int, int, int width, int height, const void* and_mask, const void* xor_mask) {
    if (take_fault(Call::CreateCursor)) return nullptr;
    if (width <= 0 || height <= 0 || and_mask == nullptr || xor_mask == nullptr) return nullptr;
    std::lock_guard lock(objects().mutex);
    return keep(Cursor{0});
}

extern "C" HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    if (take_fault(Call::CreateRectRgn)) return nullptr;
    Region region;
    // Corners may come in either order. A rectangle without area still gives a valid handle, to a
    // region with no rectangles.
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    if (!empty(r)) region.rects.push_back(r);
    std::lock_guard lock(objects().mutex);
    return keep(std::move(region));
}

extern "C" int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode) {
    if (take_fault(Call::CombineRgn)) return 0;
    std::lock_guard lock(objects().mutex);
    Region* into = as<Region>(destination);
    Region* from = as<Region>(first);
    Region* cut = as<Region>(second);
    if (mode != RGN_DIFF || into == nullptr || from == nullptr || cut == nullptr) return RGN_ERROR;
    // Each cut is applied to all the pieces the cuts before it left over. The work is done on
    // copies, so `destination` may be the same region as either source.
    std::vector<RECT> result = from->rects;
    for (const RECT& c : cut->rects) {
        std::vector<RECT> next;
        for (const RECT& r : result)
            for (const RECT& part : subtract(r, c)) next.push_back(part);
        result = std::move(next);
    }
    into->rects = result;
    return result.empty() ? NULLREGION : result.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
