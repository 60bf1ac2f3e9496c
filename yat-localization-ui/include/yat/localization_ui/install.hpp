// Start-up installation of the application's catalogue.
#pragma once

#include <span>
#include <string_view>

#include "yat/localization/catalog.hpp"

namespace yat::localization {

// Installs the catalogue and chooses the locale (`install_app_catalog`), then sets
// the thread's layout direction from the chosen locale, once: later `set_locale`
// calls leave the direction as it is.
void install_app_localization(std::string_view default_locale, std::span<const CatalogLocale> locales);

}  // namespace yat::localization
