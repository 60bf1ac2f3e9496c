/*
 * Turns surfaces into PNG and ICO bytes, and PNG or JPEG bytes back into surfaces. Surfaces hold
 * premultiplied pixels while PNG holds straight alpha, so each direction converts pixel by pixel.
 * Loading reads a whole file, picks the decoder from the leading bytes and checks the dimensions
 * before pixel memory is allocated. Failures come back as an ImageError with a kind and a message.
 * Image URIs are resolved to paths separately, without opening the file.
 */
#include "yat/platform/gfx/image_codec.hpp"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "jpeg_reader.hpp"
#include "yat/spec/assets.hpp"

namespace yat::platform::gfx {

namespace {

ImageError error(ImageError::Kind kind, std::string message) { return ImageError{kind, std::move(message)}; }

}  // namespace

// The sides are checked first, so the product below stays small enough for 64 bits. Both limits
// matter: 16384 by 16384 passes the side check but has 268435456 pixels, while 8000 by 8000 is
// exactly the 64000000 allowed. The messages spell the limits out as text and must change along
// with the constants.
std::expected<void, ImageError> check_image_size(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) return std::unexpected(error(ImageError::Kind::malformed, "the image has no pixels"));
    if (width > max_image_side || height > max_image_side)
        return std::unexpected(error(ImageError::Kind::too_large,
                                     "the image is " + std::to_string(width) + " by " + std::to_string(height) +
                                         " pixels; a side may have at most 16384"));
    if (width * height > max_image_pixels)
        return std::unexpected(error(ImageError::Kind::too_large, "the image has " + std::to_string(width * height) +
                                                                      " pixels; at most 64000000 are read"));
    return {};
}

std::expected<std::vector<std::uint8_t>, ImageError> encode_png(const Surface& image) {
    if (image.width() == 0 || image.height() == 0)
        return std::unexpected(error(ImageError::Kind::unwritable, "an image without pixels has no PNG form"));
    // Four bytes a pixel in the order R, G, B, A, without row padding; the row stride of 0 passed
    // to libpng below means just that.
    std::vector<std::uint8_t> rgba(image.pixels().size() * 4);
    for (std::size_t i = 0; i < image.pixels().size(); ++i) {
        Color c = unpremultiplied(image.pixels()[i]);
        rgba[i * 4] = c.r;
        rgba[i * 4 + 1] = c.g;
        rgba[i * 4 + 2] = c.b;
        rgba[i * 4 + 3] = c.a;
    }
    png_image png;
    // libpng's simplified interface requires the structure zeroed and its version set before the
    // first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This macro takes the structure and size themselves, not their addresses, and only measures:
    // size receives the bytes needed.
    if (!png_image_write_get_memory_size(png, size, 0, rgba.data(), 0, nullptr))
        return std::unexpected(error(ImageError::Kind::unwritable, std::string("PNG writing failed: ") + png.message));
    std::vector<std::uint8_t> out(size);
    // Here size goes in as the buffer's capacity and comes out as the bytes written, hence the
    // resize afterwards.
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::unexpected(error(ImageError::Kind::unwritable, std::string("PNG writing failed: ") + png.message));
    }
    out.resize(size);
    return out;
}

namespace {

// Appends the low size bytes of value, lowest first: 0x1234 with size 2 becomes 34 12.
void put_little(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// Lays out a 6-byte header, a 16-byte directory entry for each image, then the bitmaps in the same
// order. The bitmaps are built first because the directory records their sizes and offsets. The
// count field has 16 bits, which sets the limit of 65535 images.
std::expected<std::vector<std::uint8_t>, ImageError> encode_ico(std::span<const Surface> images) {
    if (images.empty() || images.size() > 0xFFFF)
        return std::unexpected(error(ImageError::Kind::unwritable, "an icon file holds 1 to 65535 images"));
    for (const Surface& image : images)
        if (image.width() < 1 || image.height() < 1 || image.width() > 256 || image.height() > 256)
            return std::unexpected(error(ImageError::Kind::unwritable, "an icon's sides are 1 to 256 pixels"));
    std::vector<std::vector<std::uint8_t>> bitmaps;
    for (const Surface& image : images) {
        // The header's height counts the colour rows and the mask's; rows go bottom-up.
        const int w = image.width(), h = image.height();
        // The mask has one bit a pixel, its rows padded to 4 bytes: width 16 takes 4 bytes, width
        // 33 takes 8.
        const std::size_t mask_row = (static_cast<std::size_t>(w) + 31) / 32 * 4;
        std::vector<std::uint8_t> bitmap;
        for (std::uint32_t v : {40u, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(2 * h)}) put_little(bitmap, v, 4);
        put_little(bitmap, 1, 2);   // planes
        put_little(bitmap, 32, 2);  // bits a pixel
        // These 24 bytes complete the 40 announced in the header's first field: 12 for size and
        // sides, 4 for planes and depth.
        for (int i = 0; i < 6; ++i) put_little(bitmap, 0, 4);  // uncompressed; sizes and colours unused
        std::vector<std::uint8_t> mask(mask_row * static_cast<std::size_t>(h), 0);
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x) {
                const Color c = image.color_at(x, y);
                put_little(bitmap, c.argb(), 4);
                // Marks fully transparent pixels only. The leftmost pixel is the highest bit, so x
                // = 10 sets 0x20 in byte 1 of its row, and the row index is flipped to match the
                // bottom-up colour rows.
                if (c.a == 0) mask[mask_row * static_cast<std::size_t>(h - 1 - y) + x / 8] |= 0x80 >> (x % 8);
            }
        bitmap.insert(bitmap.end(), mask.begin(), mask.end());
        bitmaps.push_back(std::move(bitmap));
    }
    std::vector<std::uint8_t> out;
    put_little(out, 0, 2);
    put_little(out, 1, 2);  // an icon, not a cursor
    put_little(out, static_cast<std::uint32_t>(images.size()), 2);
    // Offsets count from the start of the file: with two images the first bitmap begins at 6 + 32
    // = 38.
    std::size_t offset = 6 + 16 * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(images[i].width() & 0xFF));  // 256 is written 0
        out.push_back(static_cast<std::uint8_t>(images[i].height() & 0xFF));
        put_little(out, 0, 2);  // no palette
        put_little(out, 1, 2);
        put_little(out, 32, 2);
        put_little(out, static_cast<std::uint32_t>(bitmaps[i].size()), 4);
        put_little(out, static_cast<std::uint32_t>(offset), 4);
        offset += bitmaps[i].size();
    }
    for (const std::vector<std::uint8_t>& bitmap : bitmaps) out.insert(out.end(), bitmap.begin(), bitmap.end());
    return out;
}

// Encoding comes before opening, so an image that cannot be encoded leaves an existing file
// untouched.
std::expected<void, ImageError> write_png(const Surface& image, const std::filesystem::path& file) {
    auto bytes = encode_png(image);
    if (!bytes) return std::unexpected(bytes.error());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // Closing flushes the buffer, so the single check after it catches a failed open, write or
    // flush.
    out.close();
    if (!out) return std::unexpected(error(ImageError::Kind::unwritable, "cannot write " + file.string()));
    return {};
}

namespace {

std::expected<Surface, ImageError> decode_png(std::span<const std::uint8_t> bytes) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return std::unexpected(error(ImageError::Kind::malformed, std::string("unreadable PNG: ") + png.message));
    // Refused before the pixels are allocated.
    if (auto fits = check_image_size(png.width, png.height); !fits) {
        // A successful begin leaves libpng holding its read state; leaving before the finish call
        // must release it.
        png_image_free(&png);
        return std::unexpected(fits.error());
    }
    // Set after the begin call, which fills in the format found in the file; PNG_IMAGE_SIZE
    // depends on it as well.
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::unexpected(error(ImageError::Kind::malformed, std::string("unreadable PNG: ") + png.message));
    }
    Surface out(static_cast<int>(png.width), static_cast<int>(png.height));
    // Color takes alpha first, while libpng delivered it last.
    for (std::size_t i = 0; i < out.pixels().size(); ++i)
        out.pixels()[i] = premultiplied({rgba[i * 4 + 3], rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]});
    return out;
}

}  // namespace

// Goes by content, never by a file name. The length checks come first so that short or empty input
// is reported as an unknown format rather than read past its end.
std::expected<Surface, ImageError> decode_image(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::equal(std::begin(png_signature), std::end(png_signature), bytes.begin()))
        return decode_png(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return decode_jpeg(bytes);
    return std::unexpected(error(ImageError::Kind::unknown_format, "neither a PNG nor a JPEG image"));
}

std::expected<Surface, ImageError> load_image(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::unexpected(error(ImageError::Kind::unreadable, "cannot open " + file.string()));
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(error(ImageError::Kind::unreadable, "cannot read " + file.string()));
    return decode_image(bytes);
}

std::expected<std::filesystem::path, ImageError> resolve_image_uri(std::string_view uri) {
    constexpr std::string_view appx = "ms-appx:///";
    constexpr std::string_view file = "file:///";
    // Only the URI's characters are lowered, so the prefixes themselves must be written in lower
    // case.
    auto lowered_prefix = [&](std::string_view prefix) {
        if (uri.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(uri[i])) != prefix[i]) return false;
        return true;
    };
    if (lowered_prefix(appx)) {
        std::filesystem::path relative(std::string(uri.substr(appx.size())));
        for (const auto& part : relative)
            if (part == "..")
                return std::unexpected(error(ImageError::Kind::unreadable, "the path leaves the package: " + std::string(uri)));
        auto dir = yat::spec::executable_dir();
        if (!dir) return std::unexpected(error(ImageError::Kind::unreadable, "the executable's folder is unknown"));
        return *dir / relative;
    }
    if (lowered_prefix(file)) return std::filesystem::path("/" + std::string(uri.substr(file.size())));
    // Any other scheme is refused; text without one is taken as a plain path.
    if (uri.find("://") != std::string_view::npos)
        return std::unexpected(error(ImageError::Kind::unreadable, "no images are read from " + std::string(uri)));
    return std::filesystem::path(std::string(uri));
}

}  // namespace yat::platform::gfx
