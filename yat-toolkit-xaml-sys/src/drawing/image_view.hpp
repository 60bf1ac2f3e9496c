// Image elements: a Canvas that holds one content element (an Image, a
// BitmapIcon or vector content) and clips it, and the record of how the
// content was made, so a tint change or a new source can rebuild it.
//
// UI thread only; records live in a map keyed by handle until destroy. The
// trap: a tint acts on what the record says the content is (vector text,
// an asset icon, or bitmap bytes or a cache key), not on the element tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace yat::xaml {

struct ImageView {
    std::int32_t fit = 0;
    std::int32_t tint_mode = 0;
    std::uint32_t tint = 0;
    bool themed = false;
    std::string icon_text;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::uint64_t cache_key = 0;
};

// The new element's handle; every image creation ends here.
void* image_view(const ::xaml::Microsoft::UI::Xaml::UIElement& content, std::int32_t fit, std::string icon_text,
                 std::uint32_t tint, std::int32_t tint_mode);
// The handle's record, null for any other handle.
std::shared_ptr<ImageView> image_view_record(void* handle);
void set_image_content(void* handle, const ::xaml::Microsoft::UI::Xaml::UIElement& content);
// An Image of the record's bytes (or its key's cached bytes), tinted in mode
// 1; null when there are no bytes or no picture can be made of them.
::xaml::Microsoft::UI::Xaml::UIElement build_image_content(const ImageView& record);
::xaml::Microsoft::UI::Xaml::Media::ImageSource bitmap_image_from_bytes(const std::vector<std::uint8_t>& bytes);
// Every pixel in the tint's colour with its alpha times the tint's; null when the bytes do not decode.
::xaml::Microsoft::UI::Xaml::Media::ImageSource make_tinted_bitmap(const std::vector<std::uint8_t>& bytes,
                                                                   std::uint32_t tint);
void forget_image_view(void* handle);

}  // namespace yat::xaml
