// The process entry: the description handed to the framework, and the run over
// the WinUI toolkit.
#include <memory>

#include "tavrin/app.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/sync/webdav_accounts.hpp"
#include "yat/base/log.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization_ui/install.hpp"
#include "yat/piece_settings_xaml/settings_row.hpp"
#include "yat/pieces/services.hpp"
#include "yat/preferences/nav_state_store.hpp"
#include "yat/script/startup/automation_startup.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/controls/value_controls.hpp"

namespace tavrin {

yat::spec::AppSpec app_spec() {
    yat::spec::AppSpec spec;
    spec.version = app_version;
    spec.default_size = {1220, 800};
    spec.min_size = yat::spec::WindowSize{320, 400};
    yat::spec::AppLocalization localization;
    localization.base_locale = std::string(app_base_locale);
    localization.catalogs.push_back({std::string(app_base_locale), std::string(app_catalog_text())});
    spec.localization = std::move(localization);
    spec.title_message = app_title_text;
    return spec;
}

void run_planner(std::unique_ptr<yat::core::NativeBackend> backend) {
    run_planner(std::move(backend), webdav_account_services());
}

void run_planner(std::unique_ptr<yat::core::NativeBackend> backend, std::shared_ptr<AccountServices> services) {
    yat::init_logging();
    register_element_ids();
    register_settings_providers();
    yat::spec::AppSpec spec = app_spec();
    yat::localization::add_available_locales({});
    yat::preferences::install_nav_state_store();
    yat::pieces::install_services();
    yat::localization::install_app_localization(app_base_locale, app_catalog_locales());
    spec.title = spec.title_message();
    yat::core::run(std::move(backend), std::move(spec),
                   [services = std::move(services)] { return build_root(services); });
}

int app_main() {
    // Before anything that may log: the automation's start says what it refused.
    yat::init_logging();
    const std::vector<yat::winui::RendererProducer> renderers =
        yat::winui::gather_renderer_tables({yat::piece_settings::xaml::renderer_table(),
                                            yat::winui::value_control_renderers()});
    yat::piece_settings::xaml::install_settings_rows();
    auto backend = std::make_unique<yat::winui::backend::WinuiBackend>(renderers);
    // Before the run, so a driver's first requests meet the server already listening.
    yat::script::start_automation_from_env();
    run_planner(std::move(backend));
    // The loop has ended: nothing the tree's toolkit does can reach the planner now.
    if (yat::core::tree_installed()) yat::core::uninstall_tree();
    return 0;
}

}  // namespace tavrin
