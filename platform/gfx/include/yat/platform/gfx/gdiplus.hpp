// The image library's flat calls the shell integration makes to draw icons:
// start-up, bitmaps from files or of a size, a graphics context with smoothing
// and text, clearing, filled ellipses and rectangles, scaled images, centred
// strings, pixel access and icons; drawn by the software renderer. The
// capture saves bitmaps through the one encoder there is, PNG.
//
// Bitmaps are 32-bit ARGB: pixels read or locked come un-premultiplied, as the
// library's PixelFormat32bppARGB; icons made from a bitmap carry premultiplied
// pixels, as the window layer's icons do. Every call but the start-up answers
// GdiplusNotInitialized while no start-up is alive. Objects are not bound to a
// thread but one object is used by one thread at a time.
//
// The trap: a graphics context draws into its bitmap at once, so a bitmap must
// outlive its contexts (disposing it first is refused with ObjectBusy).
#pragma once

#include <cstddef>

#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32_types.hpp"

using REAL = float;
using ARGB = DWORD;
using PixelFormat = INT;
using LANGID = WORD;

enum Status : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    FileNotFound = 10,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    GdiplusNotInitialized = 18,
};
using GpStatus = Status;

inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;
enum SmoothingMode : int { SmoothingModeDefault = 0, SmoothingModeHighQuality = 2, SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };
enum TextRenderingHint : int { TextRenderingHintSystemDefault = 0, TextRenderingHintAntiAliasGridFit = 3, TextRenderingHintAntiAlias = 4 };
enum InterpolationMode : int { InterpolationModeDefault = 0, InterpolationModeHighQualityBicubic = 7 };
enum PixelOffsetMode : int { PixelOffsetModeDefault = 0, PixelOffsetModeHighQuality = 2, PixelOffsetModeHalf = 4 };
enum Unit : int { UnitWorld = 0, UnitPixel = 2, UnitPoint = 3 };
enum FontStyle : int { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3 };
enum StringAlignment : int { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
enum ImageLockMode : UINT { ImageLockModeRead = 1, ImageLockModeWrite = 2 };

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = 0;
    BOOL SuppressExternalCodecs = 0;
};
struct GdiplusStartupOutput {
    void* NotificationHook;
    void* NotificationUnhook;
};
struct RectF {
    REAL X, Y, Width, Height;
};
struct GpRect {
    INT X, Y, Width, Height;
};
struct BitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    ::PixelFormat PixelFormat;
    void* Scan0;
    ULONG_PTR Reserved;
};

using CLSID = GUID;
struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};
struct EncoderParameters;
inline constexpr CLSID CLSID_PngEncoder{0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatPNG{0xb96b3caf, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// Opaque; a bitmap is an image and a solid fill a brush, as in the library.
struct GpImage {
protected:
    GpImage() = default;
    ~GpImage() = default;
};
struct GpBitmap : GpImage {};
struct GpBrush {
protected:
    GpBrush() = default;
    ~GpBrush() = default;
};
struct GpSolidFill : GpBrush {};
struct GpGraphics;
struct GpFontFamily;
struct GpFontCollection;
struct GpFont;
struct GpStringFormat;

extern "C" {
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

GpStatus GdipCreateBitmapFromFile(const WCHAR* file, GpBitmap** bitmap);
// Only 32-bit ARGB and PARGB. With `scan0` the bitmap starts as a copy of those
// rows (`stride` bytes apart, at least width·4): later writes to the caller's
// buffer are not seen, so wrap a buffer only once it holds the picture.
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0, GpBitmap** bitmap);
GpStatus GdipDisposeImage(GpImage* image);
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* colour);
// Whole-bitmap locks in 32-bit ARGB; a write lock stores its pixels back on unlock.
GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* data);
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data);
GpStatus GdipCreateHICONFromBitmap(GpBitmap* bitmap, HICON* icon);

// Encoders: one, PNG (8-bit RGBA, as the image codec writes). The list is
// written into the caller's `size` bytes, strings after the records.
GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size);
GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);
// Parameters must be null; a CLSID other than the PNG encoder's answers FileNotFound.
GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* file, const CLSID* encoder, const EncoderParameters* parameters);

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
// Recorded; drawing is always anti-aliased with bilinear image scaling.
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint);
GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
GpStatus GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode);
GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB colour);
GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height);

GpStatus GdipCreateSolidFill(ARGB colour, GpSolidFill** brush);
GpStatus GdipDeleteBrush(GpBrush* brush);

// Families resolve as the text layer's do; `collection` must be null.
GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family);
GpStatus GdipDeleteFontFamily(GpFontFamily* family);
// Sizes in pixels or points (at 96 DPI).
GpStatus GdipCreateFont(const GpFontFamily* family, REAL size, INT style, INT unit, GpFont** font);
GpStatus GdipDeleteFont(GpFont* font);
GpStatus GdipCreateStringFormat(INT flags, LANGID language, GpStringFormat** format);
GpStatus GdipDeleteStringFormat(GpStringFormat* format);
GpStatus GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
// One line, aligned in `layout` by the format (near/near without one); a negative length reads to the NUL.
GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font, const RectF* layout,
                        const GpStringFormat* format, const GpBrush* brush);
}

namespace yat::platform::gfx {

enum class GdiplusCall : unsigned {
#define YAT_GDIPLUS_CALL(name) name,
#include "yat/platform/gfx/gdiplus_calls.def"
#undef YAT_GDIPLUS_CALL
};

// Bitmaps, contexts, brushes, families, fonts and formats alive now: a leak shows here.
std::size_t gdiplus_objects_in_use();

namespace testing {
// The next call of that name, from any thread, fails with `status`; later ones work again.
void fail_next(GdiplusCall call, Status status = GenericError);
void clear_gdiplus_faults();
}  // namespace testing

}  // namespace yat::platform::gfx
