// Whether the UI is dark, and the palette decisions that follow from it.
//
// Three inputs, strongest first: the theme forced by `YAT_THEME` at window
// creation, the application's appearance choice, the user's system setting
// ("AppsUseLightTheme"). A window may also be fixed to light or dark on its
// own (its window table entry), which wins for that window only.
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/platform/win32_types.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;

// 0 none, 1 light, 2 dark.
std::int32_t forced_theme();
// Reads `YAT_THEME`: exactly "dark" or "light" (case matters), else none.
void read_forced_theme();
// 0 follow the system, 1 light, 2 dark.
std::int32_t appearance_choice();
bool effective_dark_mode();
// The forced theme, else the appearance choice, as an element theme.
mux::ElementTheme requested_theme();
// The colour of the application's theme resource `key` (a SolidColorBrush) in
// the dark or the light theme dictionary; none where it has no such brush.
std::optional<::xaml::Windows::UI::Color> theme_resource_color(const char16_t* key, bool dark);
// The solid background of a window's root: #FF202020 dark, #FFF3F3F3 light.
::xaml::Windows::UI::Color solid_background(bool dark);

// Brings every window in line with the appearance (after a change of the
// choice or of the system theme).
void apply_appearance_to_all_windows();
// Whether WM_SETTINGCHANGE's text says the light/dark setting changed.
bool is_theme_change(LPARAM text);
// The system's light/dark setting changed: re-apply, then tell the backend.
void system_theme_changed();

YatXamlTitleInsetFn title_inset_handler();

}  // namespace yat::xaml
