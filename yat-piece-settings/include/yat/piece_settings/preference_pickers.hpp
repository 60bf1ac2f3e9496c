// Preference picker rows: a settings row of kind Picker whose selection and one
// typed preference follow each other.
//
// The row's `selection` signal (owned by the root scope, so it outlives the window
// that shows the row) starts at the first option equal to the preference's value,
// or at 0 when none is. Two change effects, owned by whatever scope is current
// while the row is built, keep them in step: a choice writes the option's value
// into the preference (only a changed value is written, so re-choosing stores
// nothing), and a change of the preference from elsewhere moves the selection to
// the first equal option (a value no option has leaves it where it is). Applying
// the value to the running application is the preference's own apply effect's
// business (general_group.hpp).
//
//     auto row = picker_row(preferences::APPEARANCE, LocalizedText("yat_settings_theme"), theme_choices());
//
// UI thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "yat/localization_ui/localized_text.hpp"
#include "yat/piece_settings/settings_model.hpp"
#include "yat/preferences/typed_preference.hpp"

namespace yat::piece_settings {

using preferences::Appearance;
using preferences::TypedPreference;

// A choice of a one-byte preference, labelled by a message of the catalogue.
using LocalizedChoice = std::pair<Appearance, localization::LocalizedText>;
// A choice of a text preference with its label.
using TextChoice = std::pair<std::string, TextSource>;

// Extends both lists in step: each value, and its label following the locale.
void localized_choices(std::vector<Appearance>& values, std::vector<TextSource>& labels,
                       std::vector<LocalizedChoice> choices);
// Extends both lists in step, moving the values and labels out of the choices.
void text_choices(std::vector<std::string>& values, std::vector<TextSource>& labels, std::vector<TextChoice> choices);

// The row, labelled by the message `label`, with the keyed element id "pref" and
// the preference's key.
SettingsRow picker_row(const TypedPreference<Appearance>& preference, localization::LocalizedText label,
                       std::vector<LocalizedChoice> choices);
SettingsRow picker_row(const TypedPreference<std::string>& preference, localization::LocalizedText label,
                       std::vector<TextChoice> choices);

}  // namespace yat::piece_settings
