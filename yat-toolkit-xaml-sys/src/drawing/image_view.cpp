/*
 * Keeps one record per image element, found by its handle, and builds the content shown inside it.
 * image_view wraps content in a Canvas and files the record; set_image_content swaps the content
 * while handle and Canvas stay the same. The tint entry points change the record first and then
 * rebuild from it, so the record must always describe the picture on show. The map has no lock and
 * the elements belong to their UI thread, so calls belong there too.
 */
#include "drawing/image_view.hpp"

#include <cmath>
#include <map>

#include "common/element_services.hpp"
#include "drawing/bitmap_cache.hpp"
#include "drawing/vector_elements.hpp"
#include "host/guard.hpp"
#include "images/image_view_layout.hpp"
#include "yat/platform/gfx/wic.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;
namespace streams = ::xaml::Windows::Storage::Streams;

namespace {

// An entry stays until forget_image_view erases it. Shared ownership keeps a record valid for a
// caller who still holds it then.
std::map<void*, std::shared_ptr<ImageView>>& image_views() {
    static std::map<void*, std::shared_ptr<ImageView>> map;
    return map;
}

muxc::Canvas image_container(void* handle) { return element_of(handle).try_as<muxc::Canvas>(); }

// Rebuilds the content after a tint change, from what the record says it is.
void rebuild_tinted(void* handle, ImageView& record, bool tinted) {
    muxc::Canvas container = image_container(handle);
    // The order of the cases matters: vector text first, then an asset icon, then a picture from
    // bytes or cache. If the vector drawing fails, the old one stays and no other case is tried.
    if (!record.icon_text.empty()) {
        if (auto content = build_vector_content(record.icon_text.c_str(), record.fit, record.tint, record.tint_mode))
            set_image_content(handle, content);
        return;
    }
    // The Canvas holds one child, placed by image_view and replaced by set_image_content, so index
    // 0 is the content.
    auto icon = container && container.Children().Size() > 0
                    ? container.Children().GetAt(0).try_as<muxc::BitmapIcon>()
                    : muxc::BitmapIcon(nullptr);
    if (icon) {
        icon.ShowAsMonochrome(record.tint_mode != 0);
        if (tinted)
            icon.Foreground(solid_brush_from_argb(record.tint));
        else
            icon.ClearValue(muxc::IconElement::ForegroundProperty());
        return;
    }
    if (auto content = build_image_content(record)) set_image_content(handle, content);
}

}  // namespace

void* image_view(const mux::UIElement& content, std::int32_t fit, std::string icon_text, std::uint32_t tint,
                 std::int32_t tint_mode) {
    muxc::Canvas container;
    container.Children().Append(content);
    auto record = std::make_shared<ImageView>();
    record->fit = fit;
    record->tint_mode = tint_mode;
    record->tint = tint;
    // Remembered apart from tint_mode, which a later tint overwrites.
    record->themed = tint_mode == 2 || tint_mode == 3;
    record->icon_text = std::move(icon_text);
    attach_image_view_resize_hook(container, fit);
    void* handle = box_element(container);
    image_views()[handle] = std::move(record);
    register_image_view(handle);
    return handle;
}

std::shared_ptr<ImageView> image_view_record(void* handle) {
    auto found = image_views().find(handle);
    return found != image_views().end() ? found->second : nullptr;
}

void set_image_content(void* handle, const mux::UIElement& content) {
    auto record = image_view_record(handle);
    muxc::Canvas container = image_container(handle);
    // Checked before the clear, so a failed build never empties the element.
    if (!content || !record || !container) return;
    container.Children().Clear();
    container.Children().Append(content);
    // Unset sizes are NaN, which the layout leaves to the next size change.
    image_view_layout(container, record->fit, container.Width(), container.Height());
}

media::ImageSource bitmap_image_from_bytes(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    streams::InMemoryRandomAccessStream stream;
    streams::DataWriter writer(stream);
    writer.WriteBytes(bytes);
    writer.StoreAsync().GetResults();
    // A writer that still owns the stream closes it when destroyed, and the bitmap needs it after
    // that.
    writer.DetachStream();
    // Writing left the position at the end; the bitmap reads from the current position.
    stream.Seek(0);
    media::Imaging::BitmapImage bitmap;
    bitmap.SetSource(stream);
    return bitmap;
}

// Uses only the alpha of the source picture; its colours are replaced by the tint. Null on a
// failed decode or encode, and build_image_content then shows the picture untinted.
media::ImageSource make_tinted_bitmap(const std::vector<std::uint8_t>& bytes, std::uint32_t tint) {
    auto pixels = platform::gfx::decode_image_pixels(bytes, 0, 0);
    if (!pixels) return nullptr;
    double tint_alpha = (tint >> 24) / 255.0;
    auto channel = [&](double a, int shift) {
        return static_cast<std::uint32_t>(std::lround(a * ((tint >> shift) & 0xFF) / 255.0));
    };
    for (std::uint32_t& p : pixels->pixels()) {
        auto a = static_cast<float>((p >> 24) * tint_alpha);
        // Colours are multiplied by alpha. A pixel of alpha 128 under tint 80FF0000 gives a = 128
        // * 128 / 255 = 64.25, so alpha and red become 64, green and blue 0: 40400000.
        p = static_cast<std::uint32_t>(std::lround(a)) << 24 | channel(a, 16) << 16 | channel(a, 8) << 8 | channel(a, 0);
    }
    // The recoloured pixels reach the element as an encoded picture of their own.
    auto png = platform::gfx::encode_png(*pixels);
    if (!png) return nullptr;
    return bitmap_image_from_bytes(*png);
}

// The record's own bytes win over its cache key. The pointer borrows from the record or the cache,
// so neither may change during the call. Null means there is nothing to show, and callers then
// keep the old content or use an empty image.
mux::UIElement build_image_content(const ImageView& record) {
    const std::vector<std::uint8_t>* bytes = record.bytes.get();
    if (bytes == nullptr) {
        auto cached = bitmap_cache().find(record.cache_key);
        if (cached != bitmap_cache().end()) bytes = &cached->second;
    }
    if (bytes == nullptr || bytes->empty()) return nullptr;
    media::ImageSource source = record.tint_mode == 1 ? make_tinted_bitmap(*bytes, record.tint) : nullptr;
    if (!source) source = bitmap_image_from_bytes(*bytes);
    if (!source) return nullptr;
    muxc::Image image;
    image.Stretch(stretch_for_fit(record.fit));
    image.Source(source);
    return image;
}

// An unknown handle is ignored.
void forget_image_view(void* handle) { image_views().erase(handle); }

namespace body {

void yat_xaml_image_apply_tint(void* element, std::uint32_t argb, std::int32_t tinted) {
    auto record = image_view_record(element);
    if (!record) return;
    record->tint = argb;
    // An element created with mode 3 goes to 1 when tinted and to 2 when the tint is removed; one
    // created with mode 0 returns to 0.
    record->tint_mode = tinted != 0 ? 1 : record->themed ? 2 : 0;
    rebuild_tinted(element, *record, tinted != 0);
}

void yat_xaml_image_set_tint(void* element, std::uint32_t argb) {
    auto record = image_view_record(element);
    // Only a tinted element follows a new tint colour: an element in its own
    // or the theme's colours keeps them.
    if (!record || (record->tint_mode != 1 && record->tint_mode != 3)) return;
    record->tint = argb;
    rebuild_tinted(element, *record, true);
}

}  // namespace body

}  // namespace yat::xaml
