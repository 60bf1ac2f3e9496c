// Image elements from every source: cached keys, bytes, files, web
// addresses, packaged assets and vector-icon text; and replacing a source.
#include <fstream>
#include <iterator>

#include "common/element_services.hpp"
#include "drawing/bitmap_cache.hpp"
#include "drawing/image_view.hpp"
#include "drawing/vector_elements.hpp"
#include "host/diagnostics.hpp"
#include "host/guard.hpp"
#include "yat/platform/xaml/imagery.hpp"
#include "yat/web/url.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Byte-exact and case-sensitive: "HTTP://x" is a file path.
bool is_http_url(const char* text) {
    // Null counts as empty text and so is no web address.
    std::string_view t = text != nullptr ? text : "";
    return (t.size() > 6 && t.starts_with("http://")) || (t.size() >= 8 && t.starts_with("https://"));
}

namespace {

// The caller's buffer is copied, so it may be released after the call. No usable input gives null,
// which the callers take as "no bytes".
SharedBytes copy_bytes(const std::uint8_t* bytes, std::int32_t length) {
    if (bytes == nullptr || length < 1) return nullptr;
    return std::make_shared<const std::vector<std::uint8_t>>(bytes, bytes + length);
}

SharedBytes read_file_bytes(const char* path) {
    if (path == nullptr || *path == 0) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // Stream buffer iterators with binary mode take every byte as it is; the formatted ones would
    // skip whitespace. An empty file is treated like one that could not be opened.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty()) return nullptr;
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

media::Imaging::BitmapImage bitmap_image_from_uri(const char* text) {
    try {
        // The picture downloads later; one line says why one never came. A
        // bitmap released meanwhile raises nothing.
        media::Imaging::BitmapImage bitmap;
        // Attached before the address is set, so no failure comes before the handler. The lambda
        // owns its copy of the address, because it can run long after `text` is gone, and the log
        // line leaves out any user info.
        bitmap.ImageFailed([url = yat::web::without_userinfo(text)](const auto&, const mux::ExceptionRoutedEventArgs& e) {
            diagnostic("picture not shown: %s: %s", url.c_str(), ::xaml::to_string(e.ErrorMessage().str()).c_str());
        });
        // The Uri constructor throws on a malformed address; the catch below turns that into a
        // null bitmap.
        bitmap.UriSource(::xaml::Windows::Foundation::Uri(hstring_from_utf8(text)));
        return bitmap;
    } catch (const ::xaml::hresult_error&) {
        return nullptr;
    }
}

muxc::Image empty_image(std::int32_t fit) {
    muxc::Image image;
    image.Stretch(stretch_for_fit(fit));
    return image;
}

// Builds the content from a temporary record, since the real one exists only once image_view has
// made the handle. A source that cannot be shown still gives an element, holding an empty image,
// so a later update can fill it.
void* create_image_element(SharedBytes bytes, std::uint64_t key, std::int32_t fit) {
    ImageView probe;
    probe.fit = fit;
    probe.bytes = bytes;
    probe.cache_key = key;
    mux::UIElement content = build_image_content(probe);
    if (!content) content = empty_image(fit);
    void* handle = image_view(content, fit, {}, 0, 0);
    auto record = image_view_record(handle);
    // image_view knows nothing of the source. It is stored here because a later tint change
    // rebuilds the picture from the record.
    record->bytes = std::move(bytes);
    record->cache_key = key;
    return handle;
}

// Works on a copy of the record and commits only when new content was built: a failed update
// leaves both the old picture and its record in place. Fit and tint carry over from the copy.
void update_image_source(void* handle, SharedBytes bytes, std::uint64_t key) {
    auto record = image_view_record(handle);
    if (!record) return;
    ImageView next = *record;
    next.bytes = bytes;
    next.cache_key = key;
    mux::UIElement content = build_image_content(next);
    if (!content) return;
    set_image_content(handle, content);
    record->bytes = std::move(bytes);
    record->cache_key = key;
    // rebuild_tinted looks at the icon text first, so text left here would bring the old vector
    // icon back at the next tint change.
    record->icon_text.clear();
}

}  // namespace

namespace body {

void* yat_xaml_image_create(std::uint64_t key, std::int32_t fit) { return create_image_element(nullptr, key, fit); }

// Key 0 goes with the bytes, which build_image_content prefers to any cached picture.
void* yat_xaml_image_create_from_bytes(const std::uint8_t* bytes, std::int32_t length, std::int32_t fit) {
    return create_image_element(copy_bytes(bytes, length), 0, fit);
}

void* yat_xaml_image_load(const char* source, std::int32_t fit) {
    if (is_http_url(source)) {
        muxc::Image image = empty_image(fit);
        // A malformed address leaves the image empty, but the caller still gets an element.
        if (auto bitmap = bitmap_image_from_uri(source)) image.Source(bitmap);
        return image_view(image, fit, {}, 0, 0);
    }
    return create_image_element(read_file_bytes(source), 0, fit);
}

void* yat_xaml_image_from_asset(const char* name, std::int32_t fit, std::uint32_t tint, std::int32_t tint_mode) {
    // Mode 0 means no tint, and this element is drawn in a single colour, so it is refused with
    // null.
    if (name == nullptr || *name == 0 || tint_mode == 0) return nullptr;
    muxc::BitmapIcon icon;
    icon.UriSource(::xaml::Windows::Foundation::Uri(
        hstring_from_utf8((std::string("ms-appx:///images/") + name).c_str())));
    icon.ShowAsMonochrome(true);
    // Themed: the icon keeps the inherited, themed foreground.
    if (tint_mode != 2) icon.Foreground(solid_brush_from_argb(tint));
    return image_view(icon, fit, {}, tint, tint_mode);
}

void* yat_xaml_vector_image(const char* text, std::int32_t fit, std::uint32_t tint, std::int32_t tint_mode) {
    muxc::Viewbox content = build_vector_content(text, fit, tint, tint_mode);
    if (!content) return nullptr;
    // The text is kept in the record: a tint change draws the icon anew from it.
    return image_view(content, fit, text, tint, tint_mode);
}

void yat_xaml_image_update_source(void* element, std::uint64_t key) {
    // An unknown key changes nothing. Null bytes make build_image_content look the key up in the
    // cache.
    if (!bitmap_cache().contains(key)) return;
    update_image_source(element, nullptr, key);
}

void yat_xaml_image_update_bytes(void* element, const std::uint8_t* bytes, std::int32_t length) {
    SharedBytes copied = copy_bytes(bytes, length);
    // Null or empty input keeps the current picture.
    if (!copied) return;
    update_image_source(element, std::move(copied), 0);
}

void yat_xaml_image_set_uri(void* element, const char* source) {
    if (is_http_url(source)) {
        auto record = image_view_record(element);
        if (!record) return;
        // The bitmap is made before anything is replaced, so a bad address leaves element and
        // record untouched.
        media::Imaging::BitmapImage bitmap = bitmap_image_from_uri(source);
        if (!bitmap) return;
        muxc::Image image = empty_image(record->fit);
        image.Source(bitmap);
        set_image_content(element, image);
        // All three old sources are cleared, or a later tint change could rebuild the previous
        // picture over the new one.
        record->icon_text.clear();
        record->bytes = nullptr;
        record->cache_key = 0;
        return;
    }
    // Anything but a web address is a file path; if the file gives no bytes, the old picture
    // stays.
    if (SharedBytes bytes = read_file_bytes(source)) update_image_source(element, std::move(bytes), 0);
}

void yat_xaml_image_update_vector_icon(void* element, const char* text) {
    auto record = image_view_record(element);
    if (!record) return;
    // Drawn with the recorded fit and tint, so a new icon looks like the one it replaces. Recorded
    // bytes and key may stay, because non-empty icon text comes before them in rebuild_tinted.
    muxc::Viewbox content = build_vector_content(text, record->fit, record->tint, record->tint_mode);
    if (!content) return;
    set_image_content(element, content);
    record->icon_text = text != nullptr ? text : "";
}

}  // namespace body

}  // namespace yat::xaml
