// The thread's localization state: catalogues, the current locale and its choice.
//
// Each UI thread has one `Localizer`, made by the first operation that needs it: the
// framework's catalogue in seven languages, the catalogues registered by piece
// libraries, the application's catalogue, and the current locale as a signal owned
// by the reactive root scope. Every localized text is looked up inside the reactive
// computation that shows it, reading the locale tracked, so writing the locale
// (`set_locale`) re-runs them at the next drain; nothing caches translated texts.
//
// Trap: the operations are not re-entrant. A lookup while this thread is building
// the `Localizer`, registering a catalogue or installing the application's is a
// programming error and panics.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/localization/catalog.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::localization {

// The current locale tag. Its first value is `YAT_LOCALE` ('_' read as '-'), else "en".
reactive::Signal<std::string> current_locale_signal();

// Writes the tag, '_' read as '-', to the current locale. Nothing is negotiated.
void set_locale(std::string_view tag);

// Builds the catalogue's bundles on this thread, once; later calls do nothing.
void register_catalog(const Catalog& catalog);

// Installs the application's catalogue (replacing an earlier one), makes
// `default_locale` the base locale and chooses the current locale: `YAT_LOCALE`, or
// else the first available locale the catalogue can serve, or else the base locale.
void install_app_catalog(std::string_view default_locale, std::span<const CatalogLocale> locales);

// Appends each tag not yet in the thread's list of available locales (the user's
// preferred locales, most preferred first).
void add_available_locales(std::span<const std::string> tags);
std::vector<std::string> available_locales();

}  // namespace yat::localization
