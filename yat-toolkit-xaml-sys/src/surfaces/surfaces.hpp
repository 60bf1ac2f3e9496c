// What other families read of a container's surface chrome.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

// The "yat_surface" border of a container given surface chrome; null otherwise.
::xaml::Microsoft::UI::Xaml::Controls::Border surface_of(void* handle);

}  // namespace yat::xaml
