/*
 * Writes a new brush colour at once, ignoring the animation description; stopping does nothing
 * here.
 */
#include "animation/color_animation.hpp"

namespace yat::xaml {

void animate_color(void*, const ::xaml::Microsoft::UI::Xaml::Media::SolidColorBrush& brush,
                   ::xaml::Windows::UI::Color to, const YatAnim*) {
    brush.Color(to);
}

void stop_animation(void*, const char*) {}

}  // namespace yat::xaml
