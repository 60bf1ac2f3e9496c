/*
 * Serves the planner's one message catalogue under its base locale and resolves the app title anew
 * on each call, never caching it.
 */
#include "tavrin/catalog.hpp"

#include "yat/localization_ui/localized_text.hpp"

namespace tavrin {

std::span<const yat::localization::CatalogLocale> app_catalog_locales() noexcept {
    static const yat::localization::CatalogLocale locales[] = {{app_base_locale, app_catalog_text()}};
    return locales;
}

std::string app_title_text() { return yat::localization::LocalizedText(std::string(key::app_title)).resolve(); }

}  // namespace tavrin
