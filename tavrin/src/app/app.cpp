// The process entry: the description handed to the framework, and the run over
// the in-memory toolkit that stands in while this build has no window backend.
#include <memory>

#include "tavrin/app.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/main_loop.hpp"
#include "tavrin/nav_state.hpp"
#include "tavrin/sync/webdav_accounts.hpp"
#include "yat/base/log.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/testing/in_memory_backend.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization_ui/install.hpp"
#include "yat/pieces/services.hpp"
#include "yat/script/startup/automation_startup.hpp"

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
    install_nav_state_store();
    yat::pieces::install_services();
    yat::localization::install_app_localization(app_base_locale, app_catalog_locales());
    spec.title = spec.title_message();
    yat::core::run(std::move(backend), std::move(spec),
                   [services = std::move(services)] { return build_root(services); });
}

int app_main() {
    MainLoop loop;
    auto backend = std::make_unique<yat::core::testing::InMemoryBackend>(&loop);
    backend->message_loop = [&loop] {
        // Only delayed work (the sync loop's next tick) is left once this returns.
        loop.run_pending();
        YAT_LOG(warn, "tavrin", "no window backend in this build, the planner window cannot be shown");
        yat::core::quit_app();
        loop.run_pending();
    };
    // Before the run, so a driver's first requests meet the server already listening.
    yat::script::start_automation_from_env();
    run_planner(std::move(backend));
    // The framework keeps its tree for whatever posts late; here nothing can, and
    // the toolkit it owns stands on `loop`, which ends with this function.
    if (yat::core::tree_installed()) yat::core::uninstall_tree();
    return 0;
}

}  // namespace tavrin
