// The labels' own records, shared by the label entry points' files.
#pragma once

#include <cstdint>

#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

// LineHeight from the label's factor and FontSize, or the default stacking without one.
void apply_line_height(void* handle, const ::xaml::Microsoft::UI::Xaml::Controls::TextBlock& label);

}  // namespace yat::xaml
