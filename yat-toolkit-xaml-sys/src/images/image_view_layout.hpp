// Laying an image view's picture out in its element, and keeping it laid out
// when the element's size changes.
#pragma once

#include <cstdint>

#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

// Fits the view's picture (the first child of its panel) to width x height by
// its content mode, centred, and clips the view to that box. Sizes that are
// negative or not finite change nothing.
void image_view_layout(const ::xaml::Microsoft::UI::Xaml::FrameworkElement& view, std::int32_t content_mode,
                       double width, double height);
// Runs `image_view_layout` with the new size on every SizeChanged of `view`.
void attach_image_view_resize_hook(const ::xaml::Microsoft::UI::Xaml::FrameworkElement& view,
                                   std::int32_t content_mode);

}  // namespace yat::xaml
