#include "yat/script/testing/reference_png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace yat::script::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ReadSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    if (length > source->bytes.size() - source->at) png_error(png, "read past the end");
    std::memcpy(out, source->bytes.data() + source->at, length);
    source->at += length;
}

// libpng reports errors by longjmp to these frames, which create nothing with a
// destructor after their setjmp, so the jump skips none.
bool read_header(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    png_set_strip_16(png);
    png_read_update_info(png, info);
    return true;
}

bool read_image(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

}  // namespace

std::optional<ReferencePicture> read_with_libpng(std::span<const std::uint8_t> file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadSource source{file};
    png_set_read_fn(png, &source, read_from_memory);
    ReferencePicture picture;
    Bytes samples;
    std::vector<png_bytep> rows;
    int channels = 0;
    bool read = read_header(png, info);
    if (read) {
        picture.width = png_get_image_width(png, info);
        picture.height = png_get_image_height(png, info);
        channels = png_get_channels(png, info);
        const std::size_t row_bytes = png_get_rowbytes(png, info);
        samples.resize(row_bytes * picture.height);
        for (std::size_t y = 0; y < picture.height; ++y) rows.push_back(samples.data() + y * row_bytes);
        read = read_image(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) return std::nullopt;
    picture.pixels.reserve(std::size_t{picture.width} * picture.height);
    for (std::size_t at = 0; at < samples.size(); at += channels) {
        const std::uint8_t* s = samples.data() + at;
        std::uint32_t r = s[0], g = s[0], b = s[0], a = 255;
        if (channels == 2) a = s[1];
        if (channels >= 3) g = s[1], b = s[2];
        if (channels == 4) a = s[3];
        picture.pixels.push_back(r | g << 8 | b << 16 | a << 24);
    }
    return picture;
}

}  // namespace yat::script::testing
