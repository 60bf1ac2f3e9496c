// What the per-frame Rendering event carries: the frame's time since the
// thread's clock began, so handlers animate by time and not by tick count.
#pragma once

#include "yat/platform/xaml/foundation.hpp"

namespace xaml::Microsoft::UI::Xaml::Media {

class RenderingEventArgs : public IInspectable {
    YAT_XAML_HANDLE(RenderingEventArgs, IInspectable)
    // The clock's time at this frame tick, in 100 ns units.
    Windows::Foundation::TimeSpan RenderingTime() const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Media
