/*
 * Implements the value types that describe settings, from rows through sections and groups to the
 * builder, plus the rules for absent conditions and the version line. The chaining methods work on
 * rvalues: each changes the object and returns it moved, so a named object has to be passed
 * through `std::move` and its result used. Nothing is displayed here; closures stored in a group
 * run only when `materialize` or `evaluate` is called.
 */
#include "yat/piece_settings/settings_model.hpp"

#include "yat/core/windows/windows.hpp"
#include "yat/localization_ui/localized_text.hpp"

namespace yat::piece_settings {

// An absent source counts as true.
bool evaluate(const std::optional<BoolSource>& source) { return !source || pieces::read(*source); }

// A null predicate counts as true; otherwise the closure runs on every call and nothing is cached.
bool evaluate(const Predicate& predicate) { return !predicate || (*predicate)(); }

// ---- About -------------------------------------------------------------------------------------

SettingsAbout SettingsAbout::create(std::string version, std::string build) {
    SettingsAbout about;
    about.version = std::move(version);
    about.build = std::move(build);
    return about;
}

SettingsAbout SettingsAbout::link(TextSource label, std::string url) && {
    links.push_back(SettingsLink{std::move(label), std::move(url)});
    return std::move(*this);
}

// Uses the record's own version, then the application's. Without either there is no line, even
// when a build is set. Version 1.2 with build 345 gives the localized text for 1.2 followed by "
// (345)"; an empty build adds nothing.
std::optional<std::string> about_version_text(const SettingsAbout& about) {
    std::optional<std::string> version = about.version;
    if (!version) {
        if (auto spec = core::app_spec()) version = spec->version;
    }
    if (!version) return std::nullopt;
    std::string line = localization::LocalizedText("yat_about_version").arg("version", *version).resolve();
    if (about.build && !about.build->empty()) line += " (" + *about.build + ")";
    return line;
}

// ---- Rows and sections -----------------------------------------------------------------------------

SettingsRow SettingsRow::with_element_id(core::ElementId id) && {
    element_id = std::move(id);
    return std::move(*this);
}

SettingsSection SettingsSection::row(SettingsRow row) && {
    rows.push_back(std::move(row));
    return std::move(*this);
}

// ---- Groups ------------------------------------------------------------------------------------

SettingsGroup SettingsGroup::row(SettingsRow row) && {
    // Plain rows gather in the last section while it has no header or footer; otherwise a new
    // section is opened. Two rows, a section with a header and one more row make three sections,
    // and the last row does not slip under that header.
    if (!sections.empty() && !sections.back().header && !sections.back().footer) {
        sections.back().rows.push_back(std::move(row));
    } else {
        SettingsSection section;
        section.rows.push_back(std::move(row));
        sections.push_back(std::move(section));
    }
    return std::move(*this);
}

SettingsGroup SettingsGroup::section(SettingsSection section) && {
    sections.push_back(std::move(section));
    return std::move(*this);
}

// Works on a copy, so the original keeps its closure and a later call produces fresh dynamic
// sections. They come after the fixed ones.
SettingsGroup SettingsGroup::materialize() const {
    SettingsGroup copy = *this;
    if (dynamic_sections) {
        for (auto& section : (*dynamic_sections)()) copy.sections.push_back(std::move(section));
    }
    // Without this reset, materializing the copy again would add the dynamic sections a second
    // time.
    copy.dynamic_sections.reset();
    return copy;
}

// ---- Builder -----------------------------------------------------------------------------------

SettingsBuilder SettingsBuilder::with_about(SettingsAbout record) && {
    about = std::move(record);
    return std::move(*this);
}

SettingsBuilder SettingsBuilder::group(SettingsGroup added) && {
    groups.push_back(std::move(added));
    return std::move(*this);
}

SettingsBuilder SettingsBuilder::provider(const SettingsProvider& added) && {
    // Keeps only the address, so the provider must outlive the builder's use of it; do not pass a
    // temporary.
    providers.push_back(&added);
    return std::move(*this);
}

SettingsBuilder SettingsBuilder::disable_provider(std::string id) && {
    disabled_providers.push_back(std::move(id));
    return std::move(*this);
}

SettingsBuilder SettingsBuilder::with_title(TextSource text) && {
    title = std::move(text);
    return std::move(*this);
}

SettingsBuilder SettingsBuilder::with_compact(bool value) && {
    compact = value;
    return std::move(*this);
}

}  // namespace yat::piece_settings
