#include "images/image_view_layout.hpp"

#include <cmath>

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;

void image_view_layout(const mux::FrameworkElement& view, std::int32_t, double width, double height) {
    if (!view || !std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) return;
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
