/*
 * Runs GDI+ calls through start-up counting, badge and icon drawing, bitmap locks, ordered
 * failures and PNG saving, checking the returned statuses and the resulting pixels. The fixture
 * starts the library before each of its tests and shuts it down after, comparing the count of live
 * objects at both ends, so a test has to release what it creates. The one test outside the fixture
 * handles start-up itself because it needs the library down. Drawing tests read pixels back only
 * after the graphics object is deleted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "yat/platform/gfx/gdiplus.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/testing/temp_dir.hpp"

namespace gfx = yat::platform::gfx;
namespace win32 = yat::platform::win32;

namespace {

class Gdiplus : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before start-up, so that anything the start-up itself leaves behind would show in
        // the comparison at the end.
        objects_before = gfx::gdiplus_objects_in_use();
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    }
    void TearDown() override {
        GdiplusShutdown(token);
        // Faults belong to the process and not to a test; one left pending would strike a call in
        // a later test.
        gfx::testing::clear_gdiplus_faults();
        EXPECT_EQ(gfx::gdiplus_objects_in_use(), objects_before);
    }
    ULONG_PTR token = 0;
    std::size_t objects_before = 0;
};

TEST(GdiplusStart, CallsNeedAStartUp) {
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap), GdiplusNotInitialized);
    ULONG_PTR first = 0, second = 0;
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    // Ends the first start-up while the second is still open.
    GdiplusShutdown(first);
    // Start-ups are counted: the library stays up until the last one ends.
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    GdiplusShutdown(second);
    EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap), GdiplusNotInitialized);
    // A version the library does not offer must be refused. No token results, so there is nothing
    // to shut down.
    input.GdiplusVersion = 9;
    EXPECT_NE(GdiplusStartup(&first, &input, nullptr), Ok);
}

// The badge: a disc with a white count, made into an icon.
TEST_F(Gdiplus, BadgeDrawsADiscWithCentredTextIntoAnIcon) {
    constexpr int size = 16;
    GpBitmap* bitmap = nullptr;
    // With no pixel buffer given, GDI+ allocates its own, and the stride of 0 goes unused.
    ASSERT_EQ(GdipCreateBitmapFromScan0(size, size, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    EXPECT_EQ(GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias), Ok);
    EXPECT_EQ(GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAliasGridFit), Ok);
    // Colour 0 is fully transparent, which the corners outside the disc have to stay.
    EXPECT_EQ(GdipGraphicsClear(graphics, 0), Ok);
    GpSolidFill* disc = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFFC42B1C, &disc), Ok);
    EXPECT_EQ(GdipFillEllipseI(graphics, disc, 0, 0, size, size), Ok);
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"Segoe UI", nullptr, &family), Ok);
    GpFont* font = nullptr;
    // The size is in pixels because of UnitPixel: 16 * 0.7 is 11.2.
    ASSERT_EQ(GdipCreateFont(family, size * 0.7f, FontStyleBold, UnitPixel, &font), Ok);
    GpStringFormat* format = nullptr;
    ASSERT_EQ(GdipCreateStringFormat(0, 0, &format), Ok);
    EXPECT_EQ(GdipSetStringFormatAlign(format, StringAlignmentCenter), Ok);
    // Line alignment centres the text from top to bottom, while the alignment set before it works
    // from left to right.
    EXPECT_EQ(GdipSetStringFormatLineAlign(format, StringAlignmentCenter), Ok);
    GpSolidFill* white = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &white), Ok);
    RectF box{0, 0, size, size};
    // A length of -1 means the string ends at its terminating zero.
    EXPECT_EQ(GdipDrawString(graphics, u"7", -1, font, &box, format, white), Ok);
    // The bitmap is refused while its graphics lives.
    EXPECT_EQ(GdipDisposeImage(bitmap), ObjectBusy);
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);

    // The starting values differ from the expected ones, so a call that returned Ok without
    // writing would be caught.
    ARGB corner = 1, edge = 0, middle = 0;
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 0, 0, &corner), Ok);
    // The disc has its centre at (8, 8) and radius 8. The middle of this pixel, (1.5, 8.5), is
    // about 6.5 from the centre, so it is wholly covered and shows the exact colour. Pixel (0, 0)
    // lies wholly outside, its nearest point being about 9.9 away.
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 1, 8, &edge), Ok);
    EXPECT_EQ(corner, 0u);
    EXPECT_EQ(edge, 0xFFC42B1Cu);
    // The digit's white reaches the middle rows, and only the middle columns.
    int white_left = size, white_right = -1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            ARGB c = 0;
            ASSERT_EQ(GdipBitmapGetPixel(bitmap, x, y, &c), Ok);
            // Alpha is masked off and only pure white counts; edge pixels blended with the disc's
            // colour are passed over.
            if ((c & 0xFFFFFF) == 0xFFFFFF) white_left = std::min(white_left, x), white_right = std::max(white_right, x);
        }
    EXPECT_GE(white_left, 3);
    EXPECT_LE(white_right, 12);
    // The middle of the white columns may lie 1.5 off the centre, which leaves room for the
    // digit's shape: columns 3 to 12 would give 7.5.
    EXPECT_NEAR((white_left + white_right) / 2.0, size / 2.0, 1.5);
    // Valid columns run from 0 to 15, so size is the first one outside.
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, size, 0, &middle), InvalidParameter);

    // An icon is a GDI object and not a GDI+ one, so the fixture's count does not cover it.
    std::size_t gdi_before = win32::gdi_objects_in_use();
    HICON icon = nullptr;
    ASSERT_EQ(GdipCreateHICONFromBitmap(bitmap, &icon), Ok);
    win32::IconPixels pixels = win32::icon_pixels(icon);
    EXPECT_EQ(pixels.width, size);
    EXPECT_EQ(pixels.height, size);
    // Row 8, column 1 of a row-by-row array: the same pixel that was checked in the bitmap.
    EXPECT_EQ(pixels.pixels[8 * size + 1], 0xFFC42B1Cu);
    EXPECT_EQ(pixels.pixels[0], 0u);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(win32::gdi_objects_in_use(), gdi_before);

    // The deletions sit in a braced list, so they all run, in order, before the first status is
    // checked.
    for (auto status : {GdipDeleteBrush(disc), GdipDeleteBrush(white), GdipDeleteFont(font), GdipDeleteFontFamily(family),
                        GdipDeleteStringFormat(format), GdipDisposeImage(bitmap)})
        EXPECT_EQ(status, Ok);
    // A second delete of the same brush must be answered with a status.
    EXPECT_EQ(GdipDeleteBrush(disc), InvalidParameter);
}

// The image icon: a file drawn scaled into a transparent bitmap, then tinted through a lock.
TEST_F(Gdiplus, ImageIconsScaleAFileAndTintThroughALock) {
    yat::testing::TempDir dir;
    gfx::Surface source(4, 4);
    // The first eight pixels are the two upper rows, opaque; the two lower rows are black at half
    // coverage.
    for (int i = 0; i < 16; ++i) source.pixels()[static_cast<std::size_t>(i)] = i < 8 ? 0xFF102030u : 0x80000000u;
    ASSERT_TRUE(gfx::write_png(source, dir.path() / "icon.png"));
    GpBitmap* file = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromFile(yat::platform::to_wide((dir.path() / "missing.png").string()).c_str(), &file), Win32Error);
    std::filesystem::path text = dir.path() / "text.png";
    { std::ofstream(text) << "not an image"; }
    // The stream above closed with its block, so the text is on disk by now. A file that exists
    // but holds no picture gets a different status from one that is missing.
    EXPECT_EQ(GdipCreateBitmapFromFile(yat::platform::to_wide(text.string()).c_str(), &file), UnknownImageFormat);
    ASSERT_EQ(GdipCreateBitmapFromFile(yat::platform::to_wide((dir.path() / "icon.png").string()).c_str(), &file), Ok);
    UINT width = 0, height = 0;
    EXPECT_EQ(GdipGetImageWidth(file, &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(file, &height), Ok);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 4u);

    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(16, 16, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    EXPECT_EQ(GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic), Ok);
    EXPECT_EQ(GdipSetPixelOffsetMode(graphics, PixelOffsetModeHighQuality), Ok);
    EXPECT_EQ(GdipGraphicsClear(graphics, 0), Ok);
    // Each source pixel grows to a 4 by 4 block, which puts the border between the two halves at
    // row 8.
    EXPECT_EQ(GdipDrawImageRectI(graphics, file, 0, 0, 16, 16), Ok);
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);

    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    // A bitmap takes one lock at a time. The refused call is handed the same data, and the lines
    // below rely on the first lock's values still being there.
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), WrongState);
    // 16 pixels of 4 bytes with no padding, so y * 16 + x finds a pixel and a flat run of 256
    // reaches them all.
    ASSERT_EQ(data.Stride, 64);
    auto* pixels = static_cast<ARGB*>(data.Scan0);
    // This pixel and the next one checked lie well away from the border at row 8, so scaling must
    // leave their colours exact.
    EXPECT_EQ(pixels[1 * 16 + 1], 0xFF102030u);
    EXPECT_EQ(pixels[14 * 16 + 14], 0x80000000u);
    // Keeps each pixel's alpha and replaces its colour: 0x80000000 becomes 0x80FF8000. The format
    // is not premultiplied, so the colour is not scaled by the alpha.
    for (std::size_t i = 0; i < 256; ++i) pixels[i] = (pixels[i] & 0xFF000000u) | 0x00FF8000u;
    // The changes count as made in the bitmap once the lock ends, so the pixels are read back
    // after this.
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    ARGB top = 0, bottom = 0;
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 1, 1, &top), Ok);
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 14, 14, &bottom), Ok);
    EXPECT_EQ(top, 0xFFFF8000u);
    EXPECT_EQ(bottom, 0x80FF8000u);
    EXPECT_EQ(GdipDisposeImage(file), Ok);
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
}

TEST_F(Gdiplus, EveryCallCanBeMadeToFailOnce) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(8, 8, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    using gfx::GdiplusCall;
    // Pairs the name a fault is ordered under with a call that would otherwise succeed. The call
    // is a function because each row makes it twice.
    struct Row {
        GdiplusCall call;
        std::function<GpStatus()> make;
    } rows[] = {
        {GdiplusCall::GdipSetSmoothingMode, [&] { return GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias); }},
        {GdiplusCall::GdipGraphicsClear, [&] { return GdipGraphicsClear(graphics, 0); }},
        {GdiplusCall::GdipFillEllipse, [&] { return GdipFillEllipseI(graphics, brush, 0, 0, 8, 8); }},
        {GdiplusCall::GdipGetImageWidth, [&] { UINT w; return GdipGetImageWidth(bitmap, &w); }},
        {GdiplusCall::GdipBitmapGetPixel, [&] { ARGB c; return GdipBitmapGetPixel(bitmap, 0, 0, &c); }},
        {GdiplusCall::GdipCreateHICONFromBitmap, [&] {
             HICON icon = nullptr;
             GpStatus s = GdipCreateHICONFromBitmap(bitmap, &icon);
             // The second run really makes an icon, and it must not outlive the row.
             if (icon != nullptr) DestroyIcon(icon);
             return s;
         }},
        {GdiplusCall::GdipCreateSolidFill, [&] {
             GpSolidFill* b = nullptr;
             GpStatus s = GdipCreateSolidFill(0, &b);
             // Only a successful call made a brush, and the fixture's count would notice one left
             // over.
             if (s == Ok) GdipDeleteBrush(b);
             return s;
         }},
    };
    for (const Row& row : rows) {
        // The first call must report the ordered status. The second must succeed, which shows that
        // the fault is spent and that the failed call left the shared objects usable.
        gfx::testing::fail_next(row.call, OutOfMemory);
        EXPECT_EQ(row.make(), OutOfMemory) << static_cast<int>(row.call);
        EXPECT_EQ(row.make(), Ok) << static_cast<int>(row.call);
    }
    // No status is named here, and the start-up is expected to report GenericError.
    gfx::testing::fail_next(GdiplusCall::GdiplusStartup);
    ULONG_PTR token2 = 0;
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&token2, &input, nullptr), GenericError);
    gfx::testing::fail_next(GdiplusCall::GdipDrawString);
    gfx::testing::clear_gdiplus_faults();
    // The missing font earns this call its own InvalidParameter. GenericError here would mean that
    // the cleared fault was still pending.
    EXPECT_EQ(GdipDrawString(graphics, u"", 0, nullptr, nullptr, nullptr, brush), InvalidParameter);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
}

// The capture's save step: wrap premultiplied rows, find the encoder by MIME type, save, read back.
TEST_F(Gdiplus, CapturesSaveThroughThePngEncoderFoundByMimeType) {
    UINT count = 0, size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    ASSERT_EQ(count, 1u);
    // The size is in bytes and covers the strings the entries point to, so it can exceed count
    // times the entry size. Units of max_align_t give the entries proper alignment, and the extra
    // one makes up for the rounded division: 100 bytes in 16-byte units need 7, not 6.
    std::vector<std::max_align_t> storage(size / sizeof(std::max_align_t) + 1);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(storage.data());
    // One byte too few must be refused.
    EXPECT_EQ(GdipGetImageEncoders(count, size - 1, encoders), GenericError);
    ASSERT_EQ(GdipGetImageEncoders(count, size, encoders), Ok);
    const CLSID* png = nullptr;
    for (UINT i = 0; i < count; ++i)
        if (std::u16string_view(encoders[i].MimeType) == u"image/png") png = &encoders[i].Clsid;
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(std::u16string_view(encoders[0].FilenameExtension), u"*.PNG");

    // Two rows of three, 16 bytes apart: opaque red, half-covered white, clear.
    constexpr int width = 3, height = 2, stride = 16;
    // 16 / 4 * 2 makes eight words, four to a row. The fourth lies beyond the three pixels, and
    // its filler must not turn up in the picture.
    std::vector<std::uint32_t> rows(stride / 4 * height, 0xDEADBEEFu);
    for (int y = 0; y < height; ++y) {
        rows[static_cast<std::size_t>(y) * 4 + 0] = 0xFFFF3366u;
        // White at half coverage in premultiplied form: each channel is already scaled by the
        // alpha of 0x80. A PNG holds unscaled colour, so it reads back as 0x80FFFFFF.
        rows[static_cast<std::size_t>(y) * 4 + 1] = 0x80808080u;
        rows[static_cast<std::size_t>(y) * 4 + 2] = 0x00000000u;
    }
    GpBitmap* bitmap = nullptr;
    // GDI+ works on the caller's buffer in place, so rows must stay alive and unmoved until the
    // bitmap is disposed of.
    auto* scan0 = reinterpret_cast<BYTE*>(rows.data());
    // Three pixels of 4 bytes need 12 bytes a row, so a stride of 8 is too short.
    EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 8, PixelFormat32bppPARGB, scan0, &bitmap), InvalidParameter);
    ASSERT_EQ(GdipCreateBitmapFromScan0(width, height, stride, PixelFormat32bppPARGB, scan0, &bitmap), Ok);

    yat::testing::TempDir dir;
    std::u16string file = yat::platform::to_wide((dir.path() / "capture.png").string());
    CLSID other = *png;
    // One changed bit makes an id that belongs to no encoder.
    other.Data1 ^= 1;
    EXPECT_EQ(GdipSaveImageToFile(bitmap, file.c_str(), &other, nullptr), FileNotFound);
    gfx::testing::fail_next(gfx::GdiplusCall::GdipSaveImageToFile);
    EXPECT_EQ(GdipSaveImageToFile(bitmap, file.c_str(), png, nullptr), GenericError);
    // The folders in this path do not exist, so the file cannot be created.
    std::u16string nowhere = yat::platform::to_wide((dir.path() / "no" / "such" / "x.png").string());
    EXPECT_EQ(GdipSaveImageToFile(bitmap, nowhere.c_str(), png, nullptr), Win32Error);
    // The same bitmap and path as in the failed attempts, which must have left the bitmap fit to
    // save.
    ASSERT_EQ(GdipSaveImageToFile(bitmap, file.c_str(), png, nullptr), Ok);
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);

    auto back = gfx::load_image(dir.path() / "capture.png");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width(), width);
    ASSERT_EQ(back->height(), height);
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(back->color_at(0, y).argb(), 0xFFFF3366u) << y;
        EXPECT_EQ(back->color_at(1, y).argb(), 0x80FFFFFFu) << y;
        // Only the alpha is compared, since the colour of a clear pixel carries no meaning.
        EXPECT_EQ(back->color_at(2, y).a, 0) << y;
    }
}

}  // namespace
