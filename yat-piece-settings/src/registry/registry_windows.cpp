#include "registry/registry_windows.hpp"

#include "yat/core/capability.hpp"
#include "yat/core/core_ops.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/windows.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/piece_settings/window_entries.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::piece_settings::detail {

namespace {

core::ContentBuilder content_of(std::function<core::BoxedPiece()> build) {
    return std::make_shared<const std::function<core::BoxedPiece()>>(std::move(build));
}

// A route segment that names a group takes it only while the group is available.
bool names_available_group(const SettingsState& state, const std::string& route) {
    return state.find_available_group(route) != nullptr;
}

void open_settings_window(const std::shared_ptr<SettingsState>& state) {
    settings_window_entries()->open_settings_window(state);
}

bool open_at(const std::string& route) { return settings_window_entries()->open_at(route); }

// The host of a host without an application menu in the stack layout: it opens
// the settings window itself, and stands aside while the app shows the settings.
core::NavHost in_window_host(const std::shared_ptr<SettingsState>& state) {
    core::NavHost host;
    host.navigate_to = [state](const std::string& route) {
        if (route == "about") return core::open_about();
        if (route == "settings") {
            open_settings_window(state);
            return true;
        }
        if (!names_available_group(*state, route)) return false;
        open_settings_window(state);
        state->page_stack.set(PageStack{route});
        return true;
    };
    host.push_segment = [state](const std::string& segment) {
        if (!names_available_group(*state, segment)) return false;
        state->page_stack.set(PageStack{segment});
        return true;
    };
    host.is_enabled = [state] { return !state->embedded; };
    return host;
}

core::NavHost window_host(const std::shared_ptr<SettingsState>& state) {
    core::NavHost host;
    host.navigate_to = [state](const std::string& route) {
        if (route == "about") return core::open_about();
        if (route == "settings") return core::open_preferences();
        if (names_available_group(*state, route)) return open_at(route);
        return false;
    };
    host.push_segment = [](const std::string& segment) { return segment == "settings" && core::open_preferences(); };
    return host;
}

core::NavHost group_host(const std::shared_ptr<SettingsState>& state) {
    core::NavHost host;
    host.navigate_to = [](const std::string&) { return false; };
    host.push_segment = [state](const std::string& segment) {
        return names_available_group(*state, segment) && open_at(segment);
    };
    return host;
}

}  // namespace

void register_preferences_window(const std::shared_ptr<SettingsState>& state, spec::WindowSize size, bool app_menu) {
    if (state->compact && !app_menu) return;  // reached through the route host and the app's own entry
    spec::AppSpec description;
    description.title = pieces::read_untracked(state->title);
    description.window_id = "yat.preferences";
    description.window_kind = 1;
    if (!state->compact) {
        description.default_size = size;
        description.fit_to_content = true;
        core::register_preferences(std::move(description), content_of([state] {
                                       return settings_window_entries()->split_view(state);
                                   }));
    } else {
        core::register_preferences(std::move(description), content_of([state] {
                                       return settings_window_entries()->root_page(state, true);
                                   }));
    }
}

void register_about_window(const std::shared_ptr<SettingsState>& state, bool framed) {
    const std::string app_name =
        state->about->name ? pieces::read_untracked(*state->about->name) : std::string(default_app_name);
    auto title = localization::LocalizedText("yat_about_app").arg("app", app_name);
    spec::AppSpec description;
    description.title = reactive::untrack([&] { return title.resolve(); });
    description.default_size = {320, 480};
    description.fit_to_content = true;
    AboutContent content{std::move(title), state, framed};
    core::register_about(std::move(description), content_of([content = std::move(content)] {
                             return settings_window_entries()->about_content(content);
                         }));
}

void register_route_hosts(const std::shared_ptr<SettingsState>& state) {
    const bool app_menu = core::supports(core::Cap::AppMenu) != core::SupportLevel::Unsupported;
    if (!app_menu && state->compact) {
        // Asked only when no other host takes the route: the app's own navigation
        // answers "settings" first once it shows the settings.
        core::register_fallback_nav_host(in_window_host(state));
        return;
    }
    core::register_nav_host(window_host(state));
    core::register_nav_host(group_host(state));
}

}  // namespace yat::piece_settings::detail
