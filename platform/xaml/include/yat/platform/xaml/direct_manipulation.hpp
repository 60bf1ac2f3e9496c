// Touch panning of a ScrollViewer as the system's direct manipulation drives
// it, and view changes the viewer refuses, for tests.
//
// `pan_viewer` raises, synchronously: DirectManipulationStarted; for each
// offset of `dragged` the view moved there at once (ViewChanging, layout, an
// intermediate ViewChanged); the same for each of `inertia` with
// ViewChanging's IsInertial true; the final ViewChanged (IsIntermediate
// false); and DirectManipulationCompleted. Offsets are clamped to the scrollable
// range as ChangeView's are. The trap: a view change asked for by a handler
// during the pan moves on frames as usual, after the pan's own events.
#pragma once

#include <span>

#include "yat/platform/xaml/lists.hpp"

namespace yat::platform::xaml::testing {

void pan_viewer(const ::xaml::Microsoft::UI::Xaml::Controls::ScrollViewer& viewer,
                std::span<const ::xaml::Windows::Foundation::Point> dragged,
                std::span<const ::xaml::Windows::Foundation::Point> inertia = {});

// The viewer's next `count` ChangeView calls answer false and change nothing,
// as the system's do while it cannot take a new view.
void refuse_view_changes(const ::xaml::Microsoft::UI::Xaml::Controls::ScrollViewer& viewer, int count = 1);

}  // namespace yat::platform::xaml::testing
