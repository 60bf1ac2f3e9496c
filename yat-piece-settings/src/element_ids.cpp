/*
 * Holds the table of element ids this library declares and finds an entry by name. The page and
 * picker code looks names up here and builds static or keyed ids from the entry it gets back, so
 * an id used on a piece has to be listed in the table first.
 */
#include "yat/piece_settings/element_ids.hpp"

#include "yat/base/panic.hpp"

namespace yat::piece_settings {

namespace {

constexpr std::string_view library = "yat-piece-settings";
constexpr std::string_view version = "0.7.15";

// In declaration order; ids declared twice merge into one catalogue entry.
constexpr yat::core::ElementIdDecl declarations[] = {
    {"about_name", library, version, "", 0, false},
    {"about_tagline", library, version, "", 0, false},
    {"about_privacy", library, version, "", 0, false},
    {"about_copyright", library, version, "", 0, false},
    {"about_page", library, version, "", 0, false},
    {"about_version", library, version, "", 0, false},
    {"settings_about", library, version, "", 0, false},
    {"language_picker", library, version, "", 0, false},
    {"theme_picker", library, version, "", 0, false},
    {"pref_decrement", library, version, "", 0, true},
    {"pref_increment", library, version, "", 0, true},
    {"settings_done", library, version, "", 0, false},
    {"settings_stack", library, version, "", 0, false},
    {"pref_value", library, version, "", 0, true},
    {"settings_root", library, version, "", 0, false},
    {"prefs_group", library, version, "", 0, true},
    {"prefs_group", library, version, "", 0, true},
    {"prefs_nav", library, version, "", 0, false},
    {"about_done", library, version, "", 0, false},
    {"about_link", library, version, "", 0, true},
    {"pref", library, version, "", 0, true},
};

}  // namespace

yat::core::ElementIdTable element_id_table() noexcept { return declarations; }

// Scans the table in order and returns the first match, so for an id listed twice the first entry
// is the one used. The reference points into a constant array and stays valid for the whole run.
const yat::core::ElementIdDecl& declared_element_id(std::string_view name) {
    for (const auto& declaration : declarations)
        if (declaration.id == name) return declaration;
    // An unlisted name panics here, so a misspelt id fails at its first use.
    yat::panic("yat-piece-settings declares no element id " + std::string(name));
}

}  // namespace yat::piece_settings
