/*
 * Decodes JPEG bytes into an opaque Surface through libjpeg. The C-style reader fills a malloc'ed
 * RGB buffer, and the C++ caller converts and frees it. Keeping them apart lets libjpeg's errors
 * jump out of the reader without skipping destructors.
 */
#include "jpeg_reader.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <jpeglib.h>
// libjpeg's own truth macros would clash with the window layer's constants.
#undef TRUE
#undef FALSE

namespace yat::platform::gfx {

namespace {

// base must stay the first member: libjpeg hands back a pointer to it, which on_error casts to the
// whole structure.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit not return. The message is formatted before the jump, while
// info is still intact.
[[noreturn]] void on_error(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    manager->base.format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// libjpeg reports errors by a jump: no object with a destructor may live in
// this frame between setjmp and the jump, so the rows go into a plain buffer
// owned by the caller.
bool read_jpeg(const std::uint8_t* data, unsigned long size, ErrorManager& errors, unsigned char** rgb,
               unsigned* width, unsigned* height, bool (*accept)(unsigned, unsigned)) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_error;
    // Stays empty when the reader fails without a libjpeg error, as when malloc returns null.
    errors.message[0] = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, 1);
    info.out_color_space = JCS_RGB;
    *width = info.image_width;
    *height = info.image_height;
    // A refused size returns true with rgb still null, so the caller must check the size again
    // before touching the pixels.
    if (!accept(*width, *height)) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    jpeg_start_decompress(&info);
    std::size_t row = static_cast<std::size_t>(info.output_width) * 3;
    *rgb = static_cast<unsigned char*>(std::malloc(row * info.output_height));
    if (*rgb == nullptr) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // output_scanline advances with each row read, and also places that row in the buffer.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {*rgb + row * info.output_scanline};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

std::expected<Surface, ImageError> decode_jpeg(std::span<const std::uint8_t> bytes) {
    ErrorManager errors;
    unsigned char* rgb = nullptr;
    unsigned width = 0, height = 0;
    bool read = read_jpeg(bytes.data(), bytes.size(), errors, &rgb, &width, &height,
                          [](unsigned w, unsigned h) { return check_image_size(w, h).has_value(); });
    if (!read) {
        // An error midway leaves the buffer allocated; before that rgb is null, which free
        // accepts.
        std::free(rgb);
        return std::unexpected(ImageError{ImageError::Kind::malformed, std::string("unreadable JPEG: ") + errors.message});
    }
    if (auto fits = check_image_size(width, height); !fits) {
        std::free(rgb);
        return std::unexpected(fits.error());
    }
    Surface out(static_cast<int>(width), static_cast<int>(height));
    // With alpha 255, premultiplied and straight values are equal, so the channels are packed
    // unchanged.
    for (std::size_t i = 0; i < out.pixels().size(); ++i)
        out.pixels()[i] = 0xFF000000u | std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    std::free(rgb);
    return out;
}

}  // namespace yat::platform::gfx
