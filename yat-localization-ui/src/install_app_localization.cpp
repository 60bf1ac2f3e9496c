/*
 * Installs the catalogue first, because that settles the current locale, then reads it untracked
 * so that a surrounding effect gains no dependency on it.
 */
#include "yat/core/appearance/layout_direction.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization_ui/install.hpp"

namespace yat::localization {

void install_app_localization(std::string_view default_locale, std::span<const CatalogLocale> locales) {
    install_app_catalog(default_locale, locales);
    const std::string chosen = current_locale_signal().get_untracked();
    core::set_layout_rtl(core::is_rtl_language(chosen));
}

}  // namespace yat::localization
