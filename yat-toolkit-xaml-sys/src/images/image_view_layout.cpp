#include "images/image_view_layout.hpp"

#include <algorithm>
#include <cmath>

#include "yat/platform/xaml/geometry.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// Fit 1 fills the box and is clipped, 2 stretches to it, anything else fits
// inside it. Vector content (a Viewbox around the icon's own canvas) is scaled
// from the icon's size, so a fit keeps the icon's proportions; a bitmap scales
// itself by its Stretch and only needs the box.
void image_view_layout(const mux::FrameworkElement& view, std::int32_t content_mode, double width, double height) {
    if (!view || !std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) return;
    mux::Media::RectangleGeometry clip;
    clip.Rect({0, 0, static_cast<float>(width), static_cast<float>(height)});
    view.Clip(clip);

    auto panel = view.try_as<muxc::Panel>();
    if (!panel || panel.Children().Size() == 0) return;
    auto child = panel.Children().GetAt(0).try_as<mux::FrameworkElement>();
    if (!child) return;
    double target_width = width;
    double target_height = height;
    if (auto box = child.try_as<muxc::Viewbox>()) {
        auto icon = box.Child().try_as<mux::FrameworkElement>();
        // An unset Width is NaN, which fails both tests: the box is the target.
        if (content_mode != 2 && icon && icon.Width() > 0 && icon.Height() > 0) {
            const double across = width / icon.Width();
            const double down = height / icon.Height();
            const double scale = content_mode == 1 ? std::max(across, down) : std::min(across, down);
            target_width = icon.Width() * scale;
            target_height = icon.Height() * scale;
        }
        box.Stretch(mux::Media::Stretch::Fill);
    }
    child.Width(target_width);
    child.Height(target_height);
    muxc::Canvas::SetLeft(child, (width - target_width) / 2);
    muxc::Canvas::SetTop(child, (height - target_height) / 2);
}

void attach_image_view_resize_hook(const mux::FrameworkElement& view, std::int32_t content_mode) {
    view.SizeChanged([content_mode](const ::xaml::IInspectable& sender, const mux::SizeChangedEventArgs& args) {
        try {
            const auto size = args.NewSize();
            image_view_layout(sender.try_as<mux::FrameworkElement>(), content_mode, size.Width, size.Height);
        } catch (...) {
            // This change is not laid out; the next one is.
        }
    });
}

}  // namespace yat::xaml
