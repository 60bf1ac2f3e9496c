/*
 * Connects a settings state to the core: it registers the preferences and About windows and the
 * hosts that answer navigation routes. Window content is not fixed at registration; the content
 * closures look up their entry in the thread's table when they run and fall back to an empty
 * piece. Windows are registered first, after which the record of the previous build is used to
 * drop those no longer wanted. The layout and the presence of an application menu decide which
 * window content and which route hosts are used.
 */
#include "registry/registry_windows.hpp"

#include "registry/settings_record.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/piece_settings/window_entries.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::piece_settings::detail {

namespace {

using Entries = SettingsWindowEntries;

// Puts the closure behind a shared pointer to const, so copies of the builder share one closure
// and its captured state.
core::ContentBuilder content_of(std::function<core::BoxedPiece()> build) {
    return std::make_shared<const std::function<core::BoxedPiece()>>(std::move(build));
}

// A route segment that names a group takes it only while the group is available.
bool names_available_group(const SettingsState& state, const std::string& route) {
    return state.find_available_group(route) != nullptr;
}

// The content of the preferences window in the state's layout; checked before a
// route opens the window, so that a missing entry opens nothing.
bool has_preferences_content(const SettingsState& state) {
    // The lookup also writes the error line for a missing entry, so a refusal here leaves a trace
    // in the log.
    if (state.compact) return static_cast<bool>(window_entry(&Entries::root_page, "root_page"));
    return static_cast<bool>(window_entry(&Entries::split_view, "split_view"));
}

bool open_preferences_window(const SettingsState& state) {
    return has_preferences_content(state) && core::open_preferences();
}

bool open_about_window(const SettingsState& state) {
    // Without an about record the settings registered no About window: whatever
    // the core holds is not theirs to check.
    if (state.about && !window_entry(&Entries::about_content, "about_content")) return false;
    return core::open_about();
}

bool open_settings_window(const std::shared_ptr<SettingsState>& state) {
    const auto open = window_entry(&Entries::open_settings_window, "open_settings_window");
    if (!open) return false;
    open(state);
    // True says that the entry was found and called; the callers use it to decide whether the
    // route counts as taken.
    return true;
}

bool open_at(const std::string& route) {
    const auto open = window_entry(&Entries::open_at, "open_at");
    return open && open(route);
}

// The host of a host without an application menu in the stack layout: it opens
// the settings window itself, and stands aside while the app shows the settings.
core::NavHost in_window_host(const std::shared_ptr<SettingsState>& state) {
    core::NavHost host;
    host.navigate_to = [state](const std::string& route) {
        if (route == "about") return open_about_window(*state);
        if (route == "settings") return open_settings_window(state);
        // The group is checked before the window opens, so an unknown or unavailable id opens
        // nothing and leaves the page stack untouched.
        if (!names_available_group(*state, route)) return false;
        if (!open_settings_window(state)) return false;
        // Replaces the whole stack instead of pushing: with two pages open, the route "general"
        // leaves a stack of that one entry.
        state->page_stack.set(PageStack{route});
        return true;
    };
    // A pushed segment changes the page without opening the window first, unlike navigate_to.
    host.push_segment = [state](const std::string& segment) {
        if (!names_available_group(*state, segment)) return false;
        state->page_stack.set(PageStack{segment});
        return true;
    };
    // Reads the flag on each query, so a change of `embedded` after registration takes effect
    // without registering again.
    host.is_enabled = [state] { return !state->embedded; };
    return host;
}

core::NavHost window_host(const std::shared_ptr<SettingsState>& state) {
    core::NavHost host;
    host.navigate_to = [state](const std::string& route) {
        if (route == "about") return open_about_window(*state);
        if (route == "settings") return open_preferences_window(*state);
        if (names_available_group(*state, route)) return open_at(route);
        return false;
    };
    // Only "settings" is taken here; a pushed group id is left to group_host, which
    // register_route_hosts registers alongside.
    host.push_segment = [state](const std::string& segment) {
        return segment == "settings" && open_preferences_window(*state);
    };
    return host;
}

core::NavHost group_host(const std::shared_ptr<SettingsState>& state) {
    core::NavHost host;
    // Whole routes are refused because window_host already resolves group ids in them; this host
    // serves pushed segments.
    host.navigate_to = [](const std::string&) { return false; };
    host.push_segment = [state](const std::string& segment) {
        return names_available_group(*state, segment) && open_at(segment);
    };
    return host;
}

}  // namespace

bool register_preferences_window(const std::shared_ptr<SettingsState>& state, spec::WindowSize size, bool app_menu) {
    if (state->compact && !app_menu) return false;  // reached through the route host and the app's own entry
    spec::AppSpec description;
    // Read untracked, so that registering the window does not subscribe the caller to the title.
    description.title = pieces::read_untracked(state->title);
    description.window_id = "yat.preferences";
    description.window_kind = 1;
    if (!state->compact) {
        description.default_size = size;
        description.fit_to_content = true;
        // The closure shares ownership of the state, and it looks the entry up at call time, so an
        // entry installed after registration is still found.
        core::register_preferences(std::move(description), content_of([state] {
                                       const auto split = window_entry(&Entries::split_view, "split_view");
                                       return split ? split(state) : pieces::empty_piece();
                                   }));
    } else {
        core::register_preferences(std::move(description), content_of([state] {
                                       const auto root = window_entry(&Entries::root_page, "root_page");
                                       return root ? root(state, true) : pieces::empty_piece();
                                   }));
    }
    return true;
}

// Needs `state->about` to be set, since it is dereferenced unchecked; SettingsBuilder::build calls
// this only in that case.
void register_about_window(const std::shared_ptr<SettingsState>& state, bool framed) {
    const std::string app_name =
        state->about->name ? pieces::read_untracked(*state->about->name) : std::string(default_app_name);
    auto title = localization::LocalizedText("yat_about_app").arg("app", app_name);
    spec::AppSpec description;
    // Resolved to a plain string for the window description. This has to come before `title` is
    // moved into the content, which keeps the localizable form.
    description.title = reactive::untrack([&] { return title.resolve(); });
    description.default_size = {320, 480};
    description.fit_to_content = true;
    AboutContent content{std::move(title), state, framed};
    core::register_about(std::move(description), content_of([content = std::move(content)] {
                             const auto about = window_entry(&Entries::about_content, "about_content");
                             return about ? about(content) : pieces::empty_piece();
                         }));
}

// Call it after this build's registrations. If the last build registered both windows and this one
// only preferences, the call is (true, false): About is unregistered, preferences stays, and the
// record then holds true and false.
void keep_only_this_builds_windows(bool preferences, bool about) {
    SettingsRecord& record = settings_record();
    if (record.preferences_registered && !preferences) core::unregister_preferences();
    if (record.about_registered && !about) core::unregister_about();
    // The flags are overwritten after the comparisons above, which need the previous build's
    // values.
    record.preferences_registered = preferences;
    record.about_registered = about;
}

// The stack layout without an application menu gets the single in-window host; every other
// combination gets the window host and the group host.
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
