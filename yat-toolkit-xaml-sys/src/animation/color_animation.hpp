// Colour animation of a solid brush, keyed by element handle and property name.
//
// For now a colour "animation" lands on its end colour at once, on the same
// brush, so the code that animates already holds the brush it will keep; there
// is nothing running to stop yet.
#pragma once

#include "yat/platform/xaml/controls.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

void animate_color(void* handle, const ::xaml::Microsoft::UI::Xaml::Media::SolidColorBrush& brush,
                   ::xaml::Windows::UI::Color to, const YatAnim* anim);
// Stops the animation running under (handle, name), if any.
void stop_animation(void* handle, const char* name);

}  // namespace yat::xaml
