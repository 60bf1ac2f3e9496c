// The ready-made "general" settings group: an appearance picker (light, dark,
// following the system) and a language picker over the offered languages, each
// in step with its typed preference.
//
// Building the group or either row installs the preferences once per thread: the
// locale current then is remembered (the language picker's first choice, the
// empty tag, returns to it), the stored appearance and locale are applied unless
// `YAT_THEME` / `YAT_LOCALE` override them, and two apply effects under the root
// scope (appearance first) apply every later change of either preference, also
// while an override is set. Creating the effects calls neither the host nor the
// localizer.
//
//     builder = std::move(builder).group(general_group({{"en", "English"}}));
//
// The one trap: the theme row asks the host about its appearance capability when
// its section is built, so it needs the tree installed. UI thread only.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/piece_settings/settings_model.hpp"

namespace yat::piece_settings {

// (locale tag, display name), in the order the picker offers them.
using Language = std::pair<std::string, std::string>;

SettingsGroup general_group(const std::vector<Language>& languages);
// Segmented, id "theme_picker", hidden while the host has no appearance support.
SettingsRow theme_picker_row();
// System first (the empty tag), then the languages; id "language_picker".
SettingsRow language_picker_row(const std::vector<Language>& languages);

// Applies the stored preferences and creates the apply effects, the first time on
// this thread; later calls return at once.
void install_preferences();
// A non-empty tag becomes the current locale; the empty tag brings back the locale
// remembered at install (else the current one is set again).
void apply_locale_choice(std::string_view tag);

}  // namespace yat::piece_settings
