/*
 * Creates the shared Localizer on first use, guards access to it and fills it with bundles built
 * from catalogues. Readers and writers both go through ensure_localizer, so a guard they return
 * holds an existing Localizer. Taking the write guard also drops the cached lookups, because those
 * hold raw pointers to bundles a writer may move or replace. The current locale is a signal inside
 * the Localizer, set directly by set_locale or negotiated when the application's catalogue is
 * installed.
 */
#include "localizer/localizer.hpp"

#include <algorithm>

#include "functions/number_functions.hpp"
#include "localizer/record.hpp"
#include "yat/base/env.hpp"
#include "yat/base/log.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::localization {

std::string underscores_to_hyphens(std::string_view tag) {
    std::string out(tag);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

// A tag listed twice keeps its last bundle, since the later entry replaces the earlier one.
BundleSet build_bundles(std::span<const CatalogLocale> locales) {
    BundleSet set;
    for (const CatalogLocale& entry : locales) {
        // A tag that is no language identifier still gets its bundle, with English
        // plural rules and formatting.
        std::optional<fluent::LanguageIdentifier> id = fluent::LanguageIdentifier::parse(entry.tag);
        fluent::Bundle bundle = make_framework_bundle(id ? std::move(*id) : *fluent::LanguageIdentifier::parse("en"));
        auto resource = std::make_shared<fluent::Resource>(fluent::parse_resource(entry.ftl));
        if (resource->junk_count > 0)
            YAT_LOG(warn, "yat_localization", "yat-localization: {}: {} syntax error(s)", entry.tag, resource->junk_count);
        // Ids defined twice keep their first definition, silently.
        (void)bundle.add_resource(std::move(resource));
        set.insert_or_assign(std::string(entry.tag), std::move(bundle));
    }
    return set;
}

namespace {

std::unique_ptr<Localizer> create_localizer() {
    auto localizer = std::make_unique<Localizer>();
    // Any text is taken, the empty one included; only '_' is read as '-'.
    const std::string initial = underscores_to_hyphens(env_utf8("YAT_LOCALE").value_or("en"));
    localizer->core_bundles = build_bundles(framework_catalog_texts());
    // Owned by the root scope: no page or window scope may dispose the locale.
    localizer->locale = reactive::create_signal_under(reactive::root_scope(), initial);
    return localizer;
}

void ensure_localizer() {
    LocalizerCell& cell = record().localizer;
    {
        // The inner block ends the read guard before the write guard is requested, so the two are
        // never held together here.
        const auto reader = cell.read();
        if (*reader) return;
    }
    const auto writer = cell.write();
    // Checked again because another thread may have created it between the two guards.
    if (!*writer) *writer = create_localizer();
}

}  // namespace

LocalizerCell::ReadGuard read_localizer() {
    LocalizerCell& cell = record().localizer;
    if (auto reader = cell.read(); *reader) return reader;
    ensure_localizer();
    return cell.read();
}

LocalizerCell::WriteGuard write_localizer() {
    ensure_localizer();
    auto writer = record().localizer.write();
    (*writer)->chains.clear();
    // A slot that kept its pointer could be matched against a bundle that no longer exists.
    for (FoundPattern& slot : (*writer)->found) slot.bundle = nullptr;
    return writer;
}

// Returns the signal by value and lets go of the guard, so set_locale does not hold the Localizer
// while it sets the locale.
reactive::Signal<std::string> current_locale_signal() { return (*read_localizer())->locale; }

void set_locale(std::string_view tag) { current_locale_signal().set(underscores_to_hyphens(tag)); }

void register_catalog(const Catalog& catalog) {
    const auto localizer = write_localizer();
    auto& catalogs = (*localizer)->catalogs;
    // Catalogues are recognised by address, so registering the same object again adds nothing. The
    // pointer is kept, so the catalogue has to outlive its entry.
    if (std::any_of(catalogs.begin(), catalogs.end(), [&](const RegisteredCatalog& r) { return r.catalog == &catalog; }))
        return;
    catalogs.push_back({&catalog, build_bundles(catalog.locales)});
}

void install_app_catalog(std::string_view default_locale, std::span<const CatalogLocale> locales) {
    const auto guard = write_localizer();
    Localizer& localizer = **guard;
    localizer.app_bundles = build_bundles(locales);
    localizer.base_locale = std::string(default_locale);
    std::vector<std::string> wanted;
    // When set, YAT_LOCALE is the only candidate and the available locales are not consulted.
    if (std::optional<std::string> env = env_utf8("YAT_LOCALE")) {
        wanted.push_back(std::move(*env));
    } else {
        wanted = *record().available_locales.read();
    }
    // With bundles "en" and "fr", a wanted "fr-CA" is accepted through "fr" and stays "fr-CA". If
    // nothing matches, the default locale is used.
    std::optional<std::string> chosen =
        negotiate_locale(std::move(wanted), localizer.app_bundles, localizer.core_bundles);
    // Subscribers run in a later drain, never inside this write, so none of them can
    // reach the Localizer while it is held here.
    localizer.locale.set(chosen ? std::move(*chosen) : localizer.base_locale);
}

// Keeps the order of arrival, which is the order of preference in negotiation. Tags are compared
// as written, so "en_US" and "en-US" are both kept.
void add_available_locales(std::span<const std::string> tags) {
    const auto list = record().available_locales.write();
    for (const std::string& tag : tags)
        if (std::find(list->begin(), list->end(), tag) == list->end()) list->push_back(tag);
}

std::vector<std::string> available_locales() { return *record().available_locales.read(); }

}  // namespace yat::localization
