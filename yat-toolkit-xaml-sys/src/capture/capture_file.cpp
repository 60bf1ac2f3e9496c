// The snapshot's PNG file, written through the image library's PNG encoder.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "capture/capture_steps.hpp"
#include "host/text.hpp"
#include "yat/platform/gfx/gdiplus.hpp"

namespace yat::xaml {

namespace {

// The first encoder whose MIME type is exactly "image/png".
bool find_png_encoder(CLSID& found) {
    UINT count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || count == 0 || size < count * sizeof(ImageCodecInfo))
        return false;
    std::vector<std::uint8_t> buffer(size);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GdipGetImageEncoders(count, size, encoders) != Ok) return false;
    for (UINT i = 0; i < count; ++i)
        if (encoders[i].MimeType != nullptr && std::u16string_view(encoders[i].MimeType) == u"image/png") {
            found = encoders[i].Clsid;
            return true;
        }
    return false;
}

std::int32_t encode(int width, int height, int stride, const std::uint8_t* pixels, const char* path) {
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    if (GdiplusStartup(&token, &input, nullptr) != Ok) return capture_encoder_failed;
    std::int32_t status = capture_encoder_failed;
    GpBitmap* bitmap = nullptr;
    CLSID encoder{};
    // The library reads the rows in place; it never writes through them here.
    if (GdipCreateBitmapFromScan0(width, height, stride, PixelFormat32bppPARGB, const_cast<BYTE*>(pixels), &bitmap) ==
        Ok) {
        if (find_png_encoder(encoder) &&
            GdipSaveImageToFile(bitmap, hstring_from_utf8(path).c_str(), &encoder, nullptr) == Ok)
            status = capture_written;
        GdipDisposeImage(bitmap);
    }
    GdiplusShutdown(token);
    return status;
}

}  // namespace

std::int32_t save_capture_png(int width, int height, int stride, const std::uint8_t* pixels, const char* path) {
    if (path == nullptr || *path == '\0') return capture_encoder_failed;
    // Made here, exclusively: a file or link someone else put at the path stays as it is.
    int file = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return capture_encoder_failed;
    ::close(file);
    std::int32_t status = capture_encoder_failed;
    try {
        status = encode(width, height, stride, pixels, path);
    } catch (...) {
        ::unlink(path);
        throw;
    }
    if (status != capture_written) ::unlink(path);  // nothing half-written is left behind
    return status;
}

}  // namespace yat::xaml
