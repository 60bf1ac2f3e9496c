/*
 * Builds the "general" settings group with its theme and language pickers, and connects the two
 * stored preferences to the running application. A pick travels from the picker's selection to the
 * preference, from there to the preference's signal, and the effects set up by
 * `install_preferences` then apply it to the host appearance or the locale. The group and both row
 * functions call `install_preferences` first, so a row used on its own is connected too; a flag in
 * the settings record lets the work run once.
 */
#include "yat/piece_settings/general_group.hpp"

#include "registry/settings_record.hpp"
#include "yat/base/env.hpp"
#include "yat/core/appearance/appearance.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/piece_settings/element_ids.hpp"
#include "yat/piece_settings/preference_pickers.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::piece_settings {

namespace {

using localization::LocalizedText;

bool host_has_appearance() { return core::supports(core::Cap::Appearance) != core::SupportLevel::Unsupported; }

// A variable that is set but empty does not count as an override.
bool overridden(const char* variable) {
    const auto value = env_utf8(variable);
    return value && !value->empty();
}

}  // namespace

SettingsGroup general_group(const std::vector<Language>& languages) {
    install_preferences();
    SettingsGroup group;
    group.id = "general";
    group.title = pieces::localized(LocalizedText("yat_settings_general"));
    group.symbol = spec::SymbolIcon{11};
    // Both rows land in one section, because `SettingsGroup::row` appends to a last section that
    // has neither header nor footer.
    return std::move(group).row(theme_picker_row()).row(language_picker_row(languages));
}

SettingsRow theme_picker_row() {
    install_preferences();
    auto row = picker_row(preferences::APPEARANCE, LocalizedText("yat_settings_theme"),
                          {{Appearance::Light, LocalizedText("yat_theme_light")},
                           {Appearance::Dark, LocalizedText("yat_theme_dark")},
                           {Appearance::System, LocalizedText("yat_theme_system")}});
    std::get<kind::Picker>(row.kind).segmented = true;
    // The row is always built; this closure hides it where the host cannot switch its appearance.
    row.visible = std::make_shared<const std::function<bool()>>(host_has_appearance);
    return std::move(row).with_element_id(core::static_element_id(declared_element_id("theme_picker")));
}

SettingsRow language_picker_row(const std::vector<Language>& languages) {
    install_preferences();
    std::vector<TextChoice> choices;
    // The empty tag stands for no explicit language and comes first, so it is also where the
    // picker starts when the stored tag matches no entry. `apply_locale_choice` turns it back into
    // a real locale.
    choices.emplace_back(std::string(), pieces::localized(LocalizedText("yat_theme_system")));
    for (const auto& [tag, name] : languages) choices.emplace_back(tag, TextSource(name));
    auto row = picker_row(preferences::LOCALE, LocalizedText("yat_settings_language"), std::move(choices));
    return std::move(row).with_element_id(core::static_element_id(declared_element_id("language_picker")));
}

void install_preferences() {
    auto& record = detail::settings_record();
    if (record.preferences_installed) return;
    // Set before the work below, so a nested call returns at once instead of creating the effects
    // twice.
    record.preferences_installed = true;

    // Both signals first: their write-through effects then come before the apply
    // effects in every drain, so a choice is stored before it is applied.
    const auto appearance = preferences::APPEARANCE.signal();
    const auto locale = preferences::LOCALE.signal();

    // Must run before the stored locale is applied below. Started in "en" with "de" stored, this
    // remembers "en", and choosing the empty entry later returns to "en"; read after `set_locale`,
    // it would remember "de". A value already in the record is kept.
    if (!record.install_locale) record.install_locale = localization::current_locale_signal().get_untracked();
    // An environment override skips only this start-up step; the effects below do not test for it.
    if (!overridden(preferences::APPEARANCE.env_override)) {
        const Appearance stored = appearance.get_untracked();
        if (host_has_appearance()) core::set_appearance_public(stored);
    }
    if (!overridden(preferences::LOCALE.env_override)) {
        const std::string stored = locale.get_untracked();
        // An empty stored tag leaves the current locale untouched.
        if (!stored.empty()) localization::set_locale(stored);
    }

    // The root scope owns the effects, so they do not end with the page or scope that happened to
    // make the first call.
    reactive::with_owner(reactive::root_scope(), [&] {
        reactive::create_change_effect([appearance] { return appearance.get(); },
                                       [](Appearance value) {
                                           if (host_has_appearance()) core::set_appearance_public(value);
                                       });
        reactive::create_change_effect([locale] { return locale.get(); },
                                       [](const std::string& tag) { apply_locale_choice(tag); });
    });
}

// Applies a picked tag. The empty tag goes back to the locale remembered at installation, or keeps
// the current one when none was remembered.
void apply_locale_choice(std::string_view tag) {
    if (!tag.empty()) {
        localization::set_locale(tag);
        return;
    }
    const auto remembered = detail::settings_record().install_locale;
    localization::set_locale(remembered ? *remembered : localization::current_locale_signal().get_untracked());
}

}  // namespace yat::piece_settings
