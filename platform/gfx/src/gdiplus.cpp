/*
 * Implements a set of GDI+ flat API calls on top of the gfx surfaces, painter and text layout.
 * Objects handed out live in one registry keyed by their address, and a handle is looked up there
 * with its expected type before it is used. Most calls run enter first, which applies a pending
 * test fault and checks the start-up, and then take the library mutex for the lookup and the work.
 * Deletion skips enter, so objects can still be released after shutdown. Bitmaps hold
 * premultiplied pixels, while the API mostly speaks straight ARGB, so colours are converted at the
 * boundary.
 */
#include "yat/platform/gfx/gdiplus.hpp"

#include <array>
#include <cstring>
#include <filesystem>
#include <variant>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "jpeg_reader.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/gfx/surface.hpp"
#include "yat/platform/gfx/text.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/gdi.hpp"

namespace gfx = yat::platform::gfx;

struct GpGraphics {
    // Not owned. GdipDisposeImage refuses a bitmap while its context count is above zero, which
    // keeps this pointer from outliving its target.
    GpBitmap* target;
    SmoothingMode smoothing = SmoothingModeDefault;
    TextRenderingHint text_hint = TextRenderingHintSystemDefault;
    InterpolationMode interpolation = InterpolationModeDefault;
    PixelOffsetMode pixel_offset = PixelOffsetModeDefault;
};
struct GpFontFamily {
    std::string name;
};
// Holds its own copy of the family name, so the family may be deleted before the font.
struct GpFont {
    gfx::FontSpec spec;
};
struct GpStringFormat {
    StringAlignment align = StringAlignmentNear;
    StringAlignment line_align = StringAlignmentNear;
};

namespace {

// The surface stays premultiplied at all times. A lock hands out a separate buffer in straight
// ARGB, and unlocking converts that buffer back if it was locked for writing.
struct BitmapObject : GpBitmap {
    gfx::Surface pixels;
    // Graphics contexts open on this bitmap: raised by GdipGetImageGraphicsContext and lowered by
    // GdipDeleteGraphics.
    int contexts = 0;
    bool locked = false;
    UINT lock_flags = 0;
    std::vector<std::uint32_t> lock_buffer;
};
struct SolidFill : GpSolidFill {
    ARGB colour;
};

using Object = std::variant<std::unique_ptr<BitmapObject>, std::unique_ptr<GpGraphics>, std::unique_ptr<SolidFill>,
                            std::unique_ptr<GpFontFamily>, std::unique_ptr<GpFont>, std::unique_ptr<GpStringFormat>>;

// The mutex guards the other three members. The fault switches live outside it as atomics.
struct Library {
    std::mutex mutex;
    int startups = 0;
    ULONG_PTR next_token = 1;
    // The variant records each object's real type, which lets find tell a font from a brush
    // although both arrive as plain pointers.
    std::unordered_map<const void*, Object> objects;
};

// Leaked on purpose: icons may be drawn by threads that outlive static destruction.
Library& library() {
    static Library* l = new Library;
    return *l;
}

// Each entry of the list expands to +1, so the sum is the number of calls and the switch array
// grows with the list.
constexpr std::size_t call_count = 0
#define YAT_GDIPLUS_CALL(name) +1
#include "yat/platform/gfx/gdiplus_calls.def"
#undef YAT_GDIPLUS_CALL
    ;
// 0: not set; else the status to fail with.
std::array<std::atomic<int>, call_count> switches{};

// The fault switch, then the start-up: what every call checks first.
Status enter(gfx::GdiplusCall call) {
    // The exchange clears the switch as it reads it, so a fault hits exactly one call. It is
    // reported even before start-up.
    int set = switches[static_cast<std::size_t>(call)].exchange(0, std::memory_order_acq_rel);
    if (set != 0) return static_cast<Status>(set);
    // Taken and released inside enter. The mutex is not recursive, so callers run enter before
    // they lock it themselves.
    std::lock_guard lock(library().mutex);
    return library().startups > 0 ? Ok : GdiplusNotInitialized;
}

// Needs the library mutex held, and the pointer stays good only while it is held or the object is
// otherwise kept alive. An unknown handle and a handle of another type both give null, which
// callers mostly report as InvalidParameter.
template <class T>
T* find(const void* handle) {
    Library& l = library();
    auto it = l.objects.find(handle);
    if (it == l.objects.end()) return nullptr;
    auto* owned = std::get_if<std::unique_ptr<T>>(&it->second);
    return owned == nullptr ? nullptr : owned->get();
}

// Needs the library mutex held. The key is the address of the Handle base, the same address the
// caller gets back and later passes in.
template <class T, class Handle>
Handle* keep(std::unique_ptr<T> object) {
    // Read before the move below, which leaves the unique_ptr empty.
    Handle* handle = object.get();
    library().objects.emplace(static_cast<const void*>(handle), std::move(object));
    return handle;
}

// Takes the mutex itself, so it must not be called with the lock held. The type is checked before
// erasing, so a font handle passed to the brush deletion leaves the font alone.
template <class T>
Status erase(const void* handle) {
    std::lock_guard lock(library().mutex);
    if (find<T>(handle) == nullptr) return InvalidParameter;
    library().objects.erase(handle);
    return Ok;
}

gfx::Color color_of(ARGB c) { return gfx::Color::from_argb(c); }

// Half-transparent red is stored as 0x80800000 and comes out as 0x80FF0000.
ARGB straight(std::uint32_t pixel) { return gfx::unpremultiplied(pixel).argb(); }
std::uint32_t premultiplied(ARGB c) { return gfx::premultiplied(gfx::Color::from_argb(c)); }

// The graphics' bitmap, found under the lock, for drawing.
BitmapObject* target_of(GpGraphics* graphics) {
    GpGraphics* g = find<GpGraphics>(graphics);
    return g == nullptr ? nullptr : find<BitmapObject>(g->target);
}

// Shared frame of the drawing calls. The body runs with the library mutex held, so it may use find
// but must not call enter, erase or another exported function, which would lock again.
template <class Draw>
GpStatus draw(gfx::GdiplusCall call, GpGraphics* graphics, Draw&& body) {
    if (Status s = enter(call); s != Ok) return s;
    std::lock_guard lock(library().mutex);
    BitmapObject* bitmap = target_of(graphics);
    if (bitmap == nullptr) return InvalidParameter;
    // Drawing during a lock would be lost: unlocking for write replaces every pixel from the lock
    // buffer.
    if (bitmap->locked) return WrongState;
    gfx::Painter painter(bitmap->pixels);
    return body(painter);
}

// Touches only the graphics object, so a mode can be set even while the target bitmap is locked.
GpStatus set_mode(gfx::GdiplusCall call, GpGraphics* graphics, auto apply) {
    if (Status s = enter(call); s != Ok) return s;
    std::lock_guard lock(library().mutex);
    GpGraphics* g = find<GpGraphics>(graphics);
    if (g == nullptr) return InvalidParameter;
    apply(*g);
    return Ok;
}

}  // namespace

namespace yat::platform::gfx {

// Counts objects of all kinds together, so a test can compare the number before and after to find
// a leaked handle.
std::size_t gdiplus_objects_in_use() {
    std::lock_guard lock(library().mutex);
    return library().objects.size();
}

namespace testing {
void fail_next(GdiplusCall call, Status status) {
    // Zero marks an unset switch and Ok is zero, so a request to fail with Ok is turned into
    // GenericError. Arming the same call twice keeps only the later status.
    switches[static_cast<std::size_t>(call)].store(status == Ok ? GenericError : status, std::memory_order_release);
}
void clear_gdiplus_faults() {
    for (auto& s : switches) s.store(0, std::memory_order_release);
}
}  // namespace testing

}  // namespace yat::platform::gfx

using yat::platform::gfx::GdiplusCall;

extern "C" Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
    // Repeats the switch part of enter instead of calling it, because enter would answer
    // GdiplusNotInitialized to the very first start-up.
    int set = switches[static_cast<std::size_t>(GdiplusCall::GdiplusStartup)].exchange(0, std::memory_order_acq_rel);
    if (set != 0) return static_cast<Status>(set);
    if (token == nullptr || input == nullptr) return InvalidParameter;
    if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3) return static_cast<Status>(17);  // UnsupportedGdiplusVersion
    std::lock_guard lock(library().mutex);
    // Start-ups are counted, so two of them need two shutdowns before calls begin to fail.
    ++library().startups;
    *token = library().next_token++;
    return Ok;
}

// The token is not compared; each call undoes one start-up, and a surplus call at zero does
// nothing. Objects still registered stay in the registry.
extern "C" void GdiplusShutdown(ULONG_PTR) {
    std::lock_guard lock(library().mutex);
    if (library().startups > 0) --library().startups;
}

extern "C" GpStatus GdipCreateBitmapFromFile(const WCHAR* file, GpBitmap** bitmap) {
    if (Status s = enter(GdiplusCall::GdipCreateBitmapFromFile); s != Ok) return s;
    if (file == nullptr || bitmap == nullptr) return InvalidParameter;
    std::string path = yat::platform::from_wide(file);
    std::error_code ec;
    // The error_code overload reports a path that cannot be examined as false instead of throwing
    // through the C interface.
    if (!std::filesystem::is_regular_file(path, ec)) return Win32Error;  // as the library reports a missing file
    auto image = gfx::load_image(path);
    // A picture that exceeds the size limit is told apart from one that cannot be decoded; every
    // other load error becomes UnknownImageFormat.
    if (!image) return image.error().kind == gfx::ImageError::Kind::too_large ? OutOfMemory : UnknownImageFormat;
    auto object = std::make_unique<BitmapObject>();
    object->pixels = std::move(*image);
    // Locked only now, so reading and decoding the file does not hold up other threads.
    std::lock_guard lock(library().mutex);
    *bitmap = keep<BitmapObject, GpBitmap>(std::move(object));
    return Ok;
}

extern "C" GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                              GpBitmap** bitmap) {
    if (Status s = enter(GdiplusCall::GdipCreateBitmapFromScan0); s != Ok) return s;
    if (bitmap == nullptr || width <= 0 || height <= 0 ||
        (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB))
        return InvalidParameter;
    // Dividing the stride avoids overflow in width * 4. For a width of 10 a stride of 40 passes
    // and 39 fails, since 39 / 4 is 9. Without scan0 the stride is not looked at.
    if (scan0 != nullptr && (stride < 0 || stride / 4 < width)) return InvalidParameter;
    // Checked before the surface is allocated, so an oversized request fails with a status and not
    // in the allocation.
    if (!gfx::check_image_size(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) return OutOfMemory;
    auto object = std::make_unique<BitmapObject>();
    object->pixels = gfx::Surface(width, height);
    if (scan0 != nullptr) {
        auto& pixels = object->pixels.pixels();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t pixel;
                // Copied bytewise because neither scan0 nor the stride has to be a multiple of
                // four. The offset is computed in size_t, so large images do not overflow int.
                std::memcpy(&pixel, scan0 + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4, 4);
                // PARGB is already in the surface's own form and goes in unchanged; straight ARGB
                // is multiplied first. The bitmap keeps no reference to scan0 after this.
                pixels[static_cast<std::size_t>(y) * width + x] = format == PixelFormat32bppPARGB ? pixel : premultiplied(pixel);
            }
    }
    std::lock_guard lock(library().mutex);
    *bitmap = keep<BitmapObject, GpBitmap>(std::move(object));
    return Ok;
}

extern "C" GpStatus GdipDisposeImage(GpImage* image) {
    std::lock_guard lock(library().mutex);
    BitmapObject* b = find<BitmapObject>(image);
    if (b == nullptr) return InvalidParameter;
    // Open graphics point at this bitmap and a locked caller still holds a pointer into its
    // buffer, so both must be finished first.
    if (b->contexts > 0 || b->locked) return ObjectBusy;
    library().objects.erase(image);
    return Ok;
}

namespace {
// Width and height differ only in the accessor, which is passed as a member pointer and called on
// the bitmap under the lock.
GpStatus image_side(GdiplusCall call, GpImage* image, UINT* out, int (gfx::Surface::*side)() const) {
    if (Status s = enter(call); s != Ok) return s;
    std::lock_guard lock(library().mutex);
    BitmapObject* b = find<BitmapObject>(image);
    if (b == nullptr || out == nullptr) return InvalidParameter;
    *out = static_cast<UINT>((b->pixels.*side)());
    return Ok;
}
}  // namespace

extern "C" GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
    return image_side(GdiplusCall::GdipGetImageWidth, image, width, &gfx::Surface::width);
}
extern "C" GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
    return image_side(GdiplusCall::GdipGetImageHeight, image, height, &gfx::Surface::height);
}

extern "C" GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* colour) {
    if (Status s = enter(GdiplusCall::GdipBitmapGetPixel); s != Ok) return s;
    std::lock_guard lock(library().mutex);
    BitmapObject* b = find<BitmapObject>(bitmap);
    // The coordinates are tested here, before the pixel read: in a bitmap 10 wide, x may be 0 to
    // 9.
    if (b == nullptr || colour == nullptr || x < 0 || y < 0 || x >= b->pixels.width() || y >= b->pixels.height())
        return InvalidParameter;
    *colour = straight(b->pixels.pixel(x, y));
    return Ok;
}

// Gives the caller a straight ARGB copy of the pixels. The bitmap counts as locked until
// GdipBitmapUnlockBits, and in that time it refuses drawing, saving, disposal and a second lock.
extern "C" GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                                       BitmapData* data) {
    if (Status s = enter(GdiplusCall::GdipBitmapLockBits); s != Ok) return s;
    std::lock_guard lock(library().mutex);
    BitmapObject* b = find<BitmapObject>(bitmap);
    if (b == nullptr || data == nullptr || format != PixelFormat32bppARGB) return InvalidParameter;
    // Only the whole bitmap: the shell integration never locks a part.
    if (rect != nullptr && (rect->X != 0 || rect->Y != 0 || rect->Width != b->pixels.width() ||
                            rect->Height != b->pixels.height()))
        return InvalidParameter;
    if (b->locked) return WrongState;
    b->locked = true;
    // Remembered because the unlock call is not told whether the lock was for reading or writing.
    b->lock_flags = flags;
    b->lock_buffer.resize(b->pixels.pixels().size());
    // Filled whatever the flags say, so a caller locking for write may change a few pixels and
    // leave the rest as they are. Rows have no padding: 10 pixels make a stride of 40 bytes.
    for (std::size_t i = 0; i < b->lock_buffer.size(); ++i) b->lock_buffer[i] = straight(b->pixels.pixels()[i]);
    *data = BitmapData{static_cast<UINT>(b->pixels.width()), static_cast<UINT>(b->pixels.height()),
                       b->pixels.width() * 4, PixelFormat32bppARGB, b->lock_buffer.data(), 0};
    return Ok;
}

extern "C" GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data) {
    if (Status s = enter(GdiplusCall::GdipBitmapUnlockBits); s != Ok) return s;
    std::lock_guard lock(library().mutex);
    BitmapObject* b = find<BitmapObject>(bitmap);
    // The data must be the one filled in by the lock; its Scan0 is compared with the buffer's
    // address.
    if (b == nullptr || data == nullptr || data->Scan0 != b->lock_buffer.data()) return InvalidParameter;
    if (!b->locked) return WrongState;
    // After a read-only lock any changes in the buffer are dropped. After a write lock the whole
    // buffer is converted back, not just the altered pixels.
    if ((b->lock_flags & ImageLockModeWrite) != 0)
        for (std::size_t i = 0; i < b->lock_buffer.size(); ++i) b->pixels.pixels()[i] = premultiplied(b->lock_buffer[i]);
    b->locked = false;
    b->lock_buffer.clear();
    return Ok;
}

// Builds an icon from two GDI bitmaps, a 32-bit colour one and a 1-bit mask. The caller owns the
// icon and the bitmap here is not changed.
extern "C" GpStatus GdipCreateHICONFromBitmap(GpBitmap* bitmap, HICON* icon) {
    if (Status s = enter(GdiplusCall::GdipCreateHICONFromBitmap); s != Ok) return s;
    std::lock_guard lock(library().mutex);
    BitmapObject* b = find<BitmapObject>(bitmap);
    if (b == nullptr || icon == nullptr) return InvalidParameter;
    int w = b->pixels.width(), h = b->pixels.height();
    BITMAPINFO info{};
    // The negative height makes the section top-down, so its rows run in the same order as the
    // surface and one memcpy moves them all.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (colour == nullptr) return Win32Error;
    std::memcpy(bits, b->pixels.pixels().data(), b->pixels.pixels().size() * 4);
    // CreateBitmap expects rows padded to 16 bits: a width of 16 takes 2 bytes and 17 takes 4. The
    // zero mask marks no pixel as transparent and leaves that to the colour bitmap's alpha.
    std::vector<std::uint8_t> mask_bits(static_cast<std::size_t>((w + 15) / 16 * 2) * h, 0);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, mask_bits.data());
    if (mask == nullptr) {
        // The colour bitmap already exists at this point and would leak on an early return.
        DeleteObject(colour);
        return Win32Error;
    }
    ICONINFO parts{TRUE, 0, 0, mask, colour};
    *icon = CreateIconIndirect(&parts);
    // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
    DeleteObject(mask);
    DeleteObject(colour);
    return *icon == nullptr ? Win32Error : Ok;
}

extern "C" GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
    if (Status s = enter(GdiplusCall::GdipGetImageGraphicsContext); s != Ok) return s;
    std::lock_guard lock(library().mutex);
    BitmapObject* b = find<BitmapObject>(image);
    if (b == nullptr || graphics == nullptr) return InvalidParameter;
    // Must be matched by one GdipDeleteGraphics; until then the bitmap cannot be disposed of.
    // Several graphics may be open on one bitmap.
    ++b->contexts;
    *graphics = keep<GpGraphics, GpGraphics>(std::make_unique<GpGraphics>(GpGraphics{b}));
    return Ok;
}

extern "C" GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
    std::lock_guard lock(library().mutex);
    // The count is lowered before the erase because the bitmap is reached through the graphics
    // object. For an unknown handle target_of gives null and no count changes.
    if (BitmapObject* b = target_of(graphics)) --b->contexts;
    if (find<GpGraphics>(graphics) == nullptr) return InvalidParameter;
    library().objects.erase(graphics);
    return Ok;
}

extern "C" GpStatus GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
    return set_mode(GdiplusCall::GdipSetSmoothingMode, graphics, [&](GpGraphics& g) { g.smoothing = mode; });
}
extern "C" GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint) {
    return set_mode(GdiplusCall::GdipSetTextRenderingHint, graphics, [&](GpGraphics& g) { g.text_hint = hint; });
}
extern "C" GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
    return set_mode(GdiplusCall::GdipSetInterpolationMode, graphics, [&](GpGraphics& g) { g.interpolation = mode; });
}
extern "C" GpStatus GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode) {
    return set_mode(GdiplusCall::GdipSetPixelOffsetMode, graphics, [&](GpGraphics& g) { g.pixel_offset = mode; });
}

extern "C" GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB colour) {
    return draw(GdiplusCall::GdipGraphicsClear, graphics, [&](gfx::Painter& p) {
        p.clear(color_of(colour));
        return Ok;
    });
}

extern "C" GpStatus GdipCreateSolidFill(ARGB colour, GpSolidFill** brush) {
    if (Status s = enter(GdiplusCall::GdipCreateSolidFill); s != Ok) return s;
    if (brush == nullptr) return InvalidParameter;
    auto fill = std::make_unique<SolidFill>();
    fill->colour = colour;
    std::lock_guard lock(library().mutex);
    *brush = keep<SolidFill, GpSolidFill>(std::move(fill));
    return Ok;
}

// Takes the general brush type, but only solid fills can be found and deleted through it.
extern "C" GpStatus GdipDeleteBrush(GpBrush* brush) { return erase<SolidFill>(brush); }

namespace {
// The brush is looked up inside the body, under the same lock as the drawing, so no other thread
// can delete it in between. A bad or locked target is reported before a bad brush.
GpStatus fill_shape(GdiplusCall call, GpGraphics* graphics, const GpBrush* brush, const gfx::Path& shape) {
    return draw(call, graphics, [&](gfx::Painter& p) {
        SolidFill* fill = find<SolidFill>(brush);
        if (fill == nullptr) return InvalidParameter;
        p.fill(shape, color_of(fill->colour));
        return Ok;
    });
}
}  // namespace

extern "C" GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    return fill_shape(GdiplusCall::GdipFillEllipse, graphics, brush, gfx::Path::ellipse({x, y, width, height}));
}
// Forwards to the floating-point call, so it also answers to that call's fault switch and start-up
// check.
extern "C" GpStatus GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height) {
    return GdipFillEllipse(graphics, brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                           static_cast<REAL>(height));
}
extern "C" GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    return fill_shape(GdiplusCall::GdipFillRectangle, graphics, brush, gfx::Path::rectangle({x, y, width, height}));
}

extern "C" GpStatus GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height) {
    return draw(GdiplusCall::GdipDrawImageRect, graphics, [&](gfx::Painter& p) {
        // Source and target are found under one lock, so neither can be disposed of during the
        // drawing.
        BitmapObject* source = find<BitmapObject>(image);
        if (source == nullptr) return InvalidParameter;
        // A copy, so a bitmap drawn onto itself reads its pixels as they were.
        gfx::Surface pixels = source->pixels;
        p.draw_image(pixels, {x, y, width, height}, gfx::Stretch::fill);
        return Ok;
    });
}
extern "C" GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height) {
    return GdipDrawImageRect(graphics, image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                             static_cast<REAL>(height));
}


extern "C" GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family) {
    if (Status s = enter(GdiplusCall::GdipCreateFontFamilyFromName); s != Ok) return s;
    // Private font collections are not supported: the pointer must be null.
    if (name == nullptr || collection != nullptr || family == nullptr) return InvalidParameter;
    std::string utf8 = yat::platform::from_wide(name);
    // Any other name is accepted as it stands. No font file is searched here, so success does not
    // mean that the family is installed.
    if (utf8.empty()) return FontFamilyNotFound;
    std::lock_guard lock(library().mutex);
    *family = keep<GpFontFamily, GpFontFamily>(std::make_unique<GpFontFamily>(GpFontFamily{std::move(utf8)}));
    return Ok;
}

extern "C" GpStatus GdipDeleteFontFamily(GpFontFamily* family) { return erase<GpFontFamily>(family); }

extern "C" GpStatus GdipCreateFont(const GpFontFamily* family, REAL size, INT style, INT unit, GpFont** font) {
    if (Status s = enter(GdiplusCall::GdipCreateFont); s != Ok) return s;
    // The negated comparison also rejects a size of NaN.
    if (font == nullptr || !(size > 0) || (unit != UnitPixel && unit != UnitPoint && unit != UnitWorld))
        return InvalidParameter;
    std::lock_guard lock(library().mutex);
    GpFontFamily* f = find<GpFontFamily>(family);
    if (f == nullptr) return InvalidParameter;
    // Points become pixels at 96 to the inch, so 12 points give 12 * 96 / 72 = 16. Pixel and world
    // sizes are used unchanged. Of the style bits only bold and italic have an effect, bold as
    // weight 700 and otherwise 400.
    gfx::FontSpec spec{f->name, unit == UnitPoint ? size * 96.0 / 72.0 : size, (style & FontStyleBold) != 0 ? 700 : 400,
                       (style & FontStyleItalic) != 0 ? gfx::FontStyle::italic : gfx::FontStyle::normal};
    *font = keep<GpFont, GpFont>(std::make_unique<GpFont>(GpFont{std::move(spec)}));
    return Ok;
}

extern "C" GpStatus GdipDeleteFont(GpFont* font) { return erase<GpFont>(font); }

extern "C" GpStatus GdipCreateStringFormat(INT, LANGID, GpStringFormat** format) {
    if (Status s = enter(GdiplusCall::GdipCreateStringFormat); s != Ok) return s;
    if (format == nullptr) return InvalidParameter;
    std::lock_guard lock(library().mutex);
    *format = keep<GpStringFormat, GpStringFormat>(std::make_unique<GpStringFormat>());
    return Ok;
}

extern "C" GpStatus GdipDeleteStringFormat(GpStringFormat* format) { return erase<GpStringFormat>(format); }

namespace {
// Serves both directions through a member pointer. A value outside near to far is refused, so the
// offset computed in GdipDrawString meets only the three known alignments.
GpStatus set_alignment(GdiplusCall call, GpStringFormat* format, StringAlignment align,
                       StringAlignment GpStringFormat::*which) {
    if (Status s = enter(call); s != Ok) return s;
    std::lock_guard lock(library().mutex);
    GpStringFormat* f = find<GpStringFormat>(format);
    if (f == nullptr || align < StringAlignmentNear || align > StringAlignmentFar) return InvalidParameter;
    f->*which = align;
    return Ok;
}
}  // namespace

extern "C" GpStatus GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
    return set_alignment(GdiplusCall::GdipSetStringFormatAlign, format, align, &GpStringFormat::align);
}
extern "C" GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align) {
    return set_alignment(GdiplusCall::GdipSetStringFormatLineAlign, format, align, &GpStringFormat::line_align);
}

extern "C" GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                   const RectF* layout, const GpStringFormat* format, const GpBrush* brush) {
    // Tested ahead of the shared checks because both are needed before draw is entered: the text
    // is converted outside the lock.
    if (text == nullptr || layout == nullptr) return InvalidParameter;
    // A negative length means the text ends at its NUL. Otherwise exactly that many UTF-16 units
    // are read, and a NUL among them does not stop the reading.
    std::u16string_view units = length < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<std::size_t>(length));
    std::string utf8 = yat::platform::from_wide(units);
    return draw(GdiplusCall::GdipDrawString, graphics, [&](gfx::Painter& p) {
        GpFont* f = find<GpFont>(font);
        SolidFill* fill = find<SolidFill>(brush);
        // A null format is allowed and draws from the layout's top-left corner. A format that is
        // given but not registered is an error.
        GpStringFormat* sf = format == nullptr ? nullptr : find<GpStringFormat>(format);
        if (f == nullptr || fill == nullptr || (format != nullptr && sf == nullptr)) return InvalidParameter;
        gfx::TextLayout line(utf8, f->spec);
        // In a layout 100 wide, a line of 60 leaves room of 40: centred it moves by 20, far by 40.
        // A line of 140 makes the room negative, so centred text starts 20 before the layout and
        // overhangs evenly.
        auto offset = [](StringAlignment a, double room) {
            return a == StringAlignmentCenter ? room / 2 : a == StringAlignmentFar ? room : 0.0;
        };
        double x = layout->X, y = layout->Y;
        if (sf != nullptr) {
            x += offset(sf->align, layout->Width - line.width());
            y += offset(sf->line_align, layout->Height - line.height());
        }
        p.draw_text(line, {x, y}, color_of(fill->colour));
        return Ok;
    });
}

namespace {

// The order matters: GdipGetImageEncoders hands these strings to the record's string fields by
// index.
constexpr std::u16string_view png_codec_strings[] = {u"Built-in PNG Codec", u"", u"PNG", u"*.PNG", u"image/png"};

// Records first, then the strings they point to, each with its NUL.
UINT encoder_list_size() {
    std::size_t size = sizeof(ImageCodecInfo);
    // The extra unit is the terminating NUL, so a three-letter string takes 4 units or 8 bytes.
    for (auto text : png_codec_strings) size += (text.size() + 1) * sizeof(WCHAR);
    return static_cast<UINT>(size);
}

}  // namespace

// First half of a two-step query: the caller allocates the number of bytes returned here and
// passes both numbers unchanged to GdipGetImageEncoders.
extern "C" GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size) {
    if (Status s = enter(GdiplusCall::GdipGetImageEncodersSize); s != Ok) return s;
    if (count == nullptr || size == nullptr) return InvalidParameter;
    *count = 1;
    *size = encoder_list_size();
    return Ok;
}

extern "C" GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders) {
    if (Status s = enter(GdiplusCall::GdipGetImageEncoders); s != Ok) return s;
    // The size must match exactly, because the strings below are written without further bounds
    // checks.
    if (encoders == nullptr || count != 1 || size != encoder_list_size()) return GenericError;
    // The text begins right behind the single record, inside the caller's buffer. The record's
    // string pointers therefore last only as long as that buffer does.
    auto* text = reinterpret_cast<WCHAR*>(encoders + 1);
    const WCHAR* strings[std::size(png_codec_strings)];
    for (std::size_t i = 0; i < std::size(png_codec_strings); ++i) {
        strings[i] = text;
        // std::copy returns the position after the last unit written, which is where the NUL goes
        // and the next string follows.
        text = std::copy(png_codec_strings[i].begin(), png_codec_strings[i].end(), text);
        *text++ = u'\0';
    }
    *encoders = ImageCodecInfo{CLSID_PngEncoder, ImageFormatPNG, strings[0], strings[1], strings[2], strings[3], strings[4],
                               0x00010007,  // encoder, supports bitmaps, built in
                               1, 0, 0, nullptr, nullptr};
    return Ok;
}

// Writes PNG only. Encoder parameters are refused rather than ignored, and an encoder other than
// the PNG one gives FileNotFound.
extern "C" GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* file, const CLSID* encoder,
                                        const EncoderParameters* parameters) {
    if (Status s = enter(GdiplusCall::GdipSaveImageToFile); s != Ok) return s;
    if (file == nullptr || encoder == nullptr || parameters != nullptr) return InvalidParameter;
    if (std::memcmp(encoder, &CLSID_PngEncoder, sizeof(CLSID)) != 0) return FileNotFound;
    // Declared outside the block so that it outlives the lock; the bitmap may be changed or
    // disposed of while the file is being written.
    gfx::Surface copy;
    {
        std::lock_guard lock(library().mutex);
        BitmapObject* b = find<BitmapObject>(image);
        if (b == nullptr) return InvalidParameter;
        // During a lock the caller's changes are still in the lock buffer, so a save now would
        // miss them.
        if (b->locked) return WrongState;
        copy = b->pixels;
    }
    // Encoded outside the lock: a large capture must not stall other threads' icons.
    auto written = gfx::write_png(copy, yat::platform::from_wide(file));
    return written ? Ok : Win32Error;
}
