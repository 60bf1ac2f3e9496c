// The planner's settings window: its about record, the general group with the one
// language the planner ships, and the maker's group.
#include "tavrin/app.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/piece_orbel/orbel_pages.hpp"
#include "yat/piece_settings/general_group.hpp"
#include "yat/piece_settings/settings_registry.hpp"
#include "yat/piece_settings/settings_window.hpp"

namespace tavrin {

void register_settings_providers() {
    const yat::piece_settings::SettingsProviderTable tables[] = {yat::piece_orbel::orbel_provider_table()};
    (void)yat::piece_settings::register_settings_provider_tables(tables);
}

std::shared_ptr<yat::piece_settings::SettingsState> build_settings() {
    using namespace yat::piece_settings;
    install_settings_window();
    SettingsAbout about = SettingsAbout::create(app_version, "63")
                              .link(yat::pieces::localized(yat::localization::LocalizedText("yat_about_website")),
                                    std::string(project_website));
    // The maker's group is also a linked provider; the build keeps one of the two.
    return SettingsBuilder()
        .with_about(std::move(about))
        .group(general_group({{"en", "English"}}))
        .provider(yat::piece_orbel::ORBEL_PROVIDER)
        .build();
}

}  // namespace tavrin
