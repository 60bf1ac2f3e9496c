// Animated values: one storyboard of linear key frames per (element handle,
// property name), replaced by the next animation or direct write of the same
// property, writing its final value as a plain value when it completes.
//
// The curve is sampled by the framework: `YatAnim` carries progress values at
// equal time steps, so every easing reaches here in one form. Without usable
// key frames (duration 0, fewer than two keys) the value jumps, after the delay
// when there is one. Each start, delayed jump and stop takes the key's next
// generation, so a late completion or a delayed jump of something replaced
// changes nothing.
// UI thread only; the registry has no lock and outlives element handles.
#pragma once

#include <cstdint>
#include <functional>

#include "yat/platform/xaml/animation.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

// Animates `path` of `target` from `from` to `to`; `set` writes a plain value.
// `dependent`: the animation may run on the UI thread (position and size).
void animate_double(void* handle, const ::xaml::Microsoft::UI::Xaml::DependencyObject& target, const char16_t* path,
                    double from, double to, const YatAnim& anim, bool dependent, std::function<void(double)> set);
// Animates the brush's colour from its current colour, under the key "BgColor".
void animate_color(void* handle, const ::xaml::Microsoft::UI::Xaml::Media::SolidColorBrush& brush,
                   ::xaml::Windows::UI::Color to, const YatAnim* anim);
// Stops the animation running under (handle, name), if any, and voids any
// delayed jump still pending for it.
void stop_animation(void* handle, const char* name);
void stop_animation(void* handle, const char16_t* name);

// The storyboard running under (handle, name), or null.
::xaml::Microsoft::UI::Xaml::Media::Animation::Storyboard running_storyboard(void* handle, const char16_t* name);

// How a delayed jump waits: runs `job` once on the UI thread after `delay_ms`.
// The shim's delayed posts by default; input's delayed-run service or a test's
// manual clock may take over.
using AnimationDelayRunner = std::function<void(std::uint32_t delay_ms, std::function<void()> job)>;
void set_animation_delay_runner(AnimationDelayRunner runner);

}  // namespace yat::xaml
