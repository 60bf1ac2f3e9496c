// The application's theme resources the controls dress themselves in.
//
// A resource is looked up in the current application's dictionary (and its
// theme and merged dictionaries); no application, no key or a value of the wrong
// type all answer null, which the callers treat as "keep the default look". UI
// thread only.
#pragma once

#include <cstdint>

#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

::xaml::IInspectable application_resource(const char16_t* key);

// What a {ThemeResource key} gives `element`: the application's brush in the
// dictionary of the element's theme (its ActualTheme once in a window, the
// window's appearance before), or a brush of `fallback` where there is none.
// The forced theme and the appearance choice reach it through the window's
// root, so a card made under either looks as one made in that system theme.
::xaml::Microsoft::UI::Xaml::Media::Brush theme_brush(const ::xaml::Microsoft::UI::Xaml::FrameworkElement& element,
                                                     const char16_t* key, std::uint32_t fallback);
// Sets that brush through `apply` now and again whenever the element's theme
// changes, as a ThemeResource binding does. `key` is a literal: it is kept.
void follow_theme_brush(const ::xaml::Microsoft::UI::Xaml::FrameworkElement& element, const char16_t* key,
                        std::uint32_t fallback,
                        void (*apply)(const ::xaml::Microsoft::UI::Xaml::FrameworkElement&,
                                      const ::xaml::Microsoft::UI::Xaml::Media::Brush&));

}  // namespace yat::xaml
