// The little drawing the shim does itself: a glyph of the icon font into a
// 32-bit DIB, made into an icon, and the cursors it asks for.
//
// There are no fonts here: DrawTextW fills the square a glyph would cover, 0.7
// of the font's height on a side, centred in the rectangle, with the text
// colour (alpha left 0, as the system's text drawing leaves it). So a tinted
// glyph icon shows as a tinted square, the same in every run.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "yat/platform/win32/messages.hpp"

using HBITMAP = void*;
using HFONT = void*;
using HGDIOBJ = void*;
using COLORREF = DWORD;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: top-down rows
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    DWORD bmiColors[1];
};
struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr int TRANSPARENT = 1;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr int FW_NORMAL = 400;
inline constexpr DWORD DEFAULT_CHARSET = 1;
inline constexpr DWORD OUT_DEFAULT_PRECIS = 0;
inline constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
inline constexpr DWORD ANTIALIASED_QUALITY = 4;
inline const LPCWSTR IDC_ARROW = reinterpret_cast<LPCWSTR>(std::uintptr_t{32512});

extern "C" {
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// 32 bits per pixel only; `bits` receives the pixels, which live as long as the bitmap.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCWSTR face);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
COLORREF SetTextColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
BOOL GdiFlush();
HICON CreateIconIndirect(ICONINFO* info);
BOOL DestroyIcon(HICON icon);
// A system cursor by its resource number; `instance` must be null.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR CreateCursor(HINSTANCE instance, int hot_x, int hot_y, int width, int height, const void* and_mask,
                     const void* xor_mask);
}

namespace yat::platform::win32 {

// An icon's colour pixels (BGRA, top-down rows) and size, for tests and the presenter.
struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    friend bool operator==(const IconPixels&, const IconPixels&) = default;
};
IconPixels icon_pixels(HICON icon);
// The icon's own image first, then the other images of the icon file it was
// loaded from (none for an icon made from bitmaps): as the system keeps a
// shared icon's resource to draw it at other sizes, the display offers a
// window manager every size the file has. Empty for a handle that is no icon.
std::vector<IconPixels> icon_images(HICON icon);
// A new icon of `colour`, with the other images of its file.
HICON keep_icon(IconPixels colour, std::vector<IconPixels> family);
// GDI objects (DCs, bitmaps, fonts, regions, icons, made cursors) alive now: a leak shows here.
std::size_t gdi_objects_in_use();
// The rectangles of a region, which goes: for SetWindowRgn, which takes it over.
std::optional<std::vector<RECT>> take_region(void* region);

}  // namespace yat::platform::win32
