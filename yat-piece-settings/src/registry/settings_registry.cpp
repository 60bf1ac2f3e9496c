/*
 * Builds the settings state from the app's groups and those of the providers, and answers
 * questions about the result. A build gathers the providers, asks them for groups, merges these
 * with the app's, fills the state and publishes it in the thread's record; only then are windows
 * and route hosts registered. The list of linked providers is shared by all threads behind a
 * mutex, whereas the current state belongs to the thread that built it.
 */
#include "yat/piece_settings/settings_registry.hpp"

#include <algorithm>
#include <mutex>

#include "registry/registry_windows.hpp"
#include "registry/settings_record.hpp"
#include "yat/base/log.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/localization/translate.hpp"
#include "yat/pieces/structure/collections.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::piece_settings {

namespace {

// Leaked on purpose: read by every thread that builds settings, never destroyed.
struct LinkedProviders {
    // Guards `list`; the functions below hold it just long enough to swap or copy the vector.
    std::mutex mutex;
    std::vector<const SettingsProvider*> list;
};

LinkedProviders& linked_providers_cell() {
    // Initialisation of a local static runs once even when several threads arrive together, and a
    // pointer leaves no destructor to run at exit.
    static auto* cell = new LinkedProviders();
    return *cell;
}

bool has_group_with_id(const std::vector<SettingsGroup>& groups, std::string_view id) {
    return std::ranges::any_of(groups, [&](const SettingsGroup& group) { return group.id == id; });
}

// Step one of the build: linked providers first, then the explicit ones not
// already listed (the same record, not an equal id), then the ones taking part.
std::vector<const SettingsProvider*> gather_providers(const SettingsBuilder& builder) {
    std::vector<const SettingsProvider*> providers;
    if (!builder.skip_linked_providers) providers = linked_settings_providers();
    for (const SettingsProvider* provider : builder.providers)
        if (std::ranges::find(providers, provider) == providers.end()) providers.push_back(provider);
    detail::keep_enabled_providers(providers, builder.disabled_providers);
    return providers;
}

std::vector<SettingsGroup> provider_groups(const std::vector<const SettingsProvider*>& providers) {
    std::vector<SettingsGroup> kept;
    for (const SettingsProvider* provider : providers) {
        // Runs before the provider is asked for its group, and also for a provider whose group is
        // then left out as a duplicate.
        if (provider->install) provider->install();
        SettingsGroup group = provider->group();
        // The provider's order replaces whatever order its group came with.
        group.order = provider->order;
        if (has_group_with_id(kept, group.id)) {
            YAT_LOG(error, detail::settings_log,
                    "yat-piece-settings: two providers contribute a group with the id {}; the second is left out",
                    group.id);
            continue;
        }
        kept.push_back(std::move(group));
    }
    return kept;
}

std::vector<SettingsGroup> merge_groups(std::vector<SettingsGroup> app_groups, std::vector<SettingsGroup> from_providers) {
    std::vector<SettingsGroup> merged;
    for (auto& group : app_groups) {
        // A provider's group wins over an app group with the same id, and among app groups the
        // first wins. With app groups a, a, b and a provider group b, the result before sorting is
        // the first a and the provider's b.
        if (has_group_with_id(from_providers, group.id)) {
            YAT_LOG(error, detail::settings_log,
                    "yat-piece-settings: the group id {} belongs to a provider's group; the app's group under that id "
                    "is left out, give it another id",
                    group.id);
        } else if (has_group_with_id(merged, group.id)) {
            YAT_LOG(error, detail::settings_log, "yat-piece-settings: two groups have the id {}; the second is left out",
                    group.id);
        } else {
            merged.push_back(std::move(group));
        }
    }
    for (auto& group : from_providers) merged.push_back(std::move(group));
    // The window's own pages answer these ids: such a group could never be opened.
    std::erase_if(merged, [](const SettingsGroup& group) {
        if (group.id != "about" && !group.id.starts_with("page:")) return false;
        YAT_LOG(error, detail::settings_log,
                "yat-piece-settings: the group id {} is reserved for the settings window's own pages; the group is "
                "left out, give it another id",
                group.id);
        return true;
    });
    pieces::sort_settings_groups(merged);
    return merged;
}

}  // namespace

void detail::keep_enabled_providers(std::vector<const SettingsProvider*>& providers,
                                    const std::vector<std::string>& disabled) {
    std::erase_if(providers, [&](const SettingsProvider* provider) {
        if (std::ranges::find(disabled, provider->id) != disabled.end()) return true;
        // A provider without an `enabled` function is dropped, just like one that answers false.
        return !provider->enabled || !provider->enabled();
    });
}

// ---- Linked providers ------------------------------------------------------------------------------

std::vector<const SettingsProvider*> register_settings_provider_tables(std::span<const SettingsProviderTable> tables) {
    // The new list is assembled before the lock is taken, so the lock covers the swap alone. The
    // previous list is returned, which lets a caller put it back later.
    std::vector<const SettingsProvider*> list;
    for (const auto& table : tables) list.insert(list.end(), table.begin(), table.end());
    auto& cell = linked_providers_cell();
    std::lock_guard lock(cell.mutex);
    return std::exchange(cell.list, std::move(list));
}

std::vector<const SettingsProvider*> linked_settings_providers() {
    auto& cell = linked_providers_cell();
    std::lock_guard lock(cell.mutex);
    // Returns a copy made under the lock, so callers can walk it and run provider functions
    // without holding the mutex.
    return cell.list;
}

// ---- State -----------------------------------------------------------------------------------------

const SettingsGroup* SettingsState::find_available_group(std::string_view id) const {
    for (const auto& group : groups)
        if (group.id == id && group.is_available()) return &group;
    return nullptr;
}

// Consumes the builder: its groups, about record and title are moved out, so it should not be
// built from again.
std::shared_ptr<SettingsState> SettingsBuilder::build() && {
    auto groups_of_providers = provider_groups(gather_providers(*this));
    auto merged = merge_groups(std::move(groups), std::move(groups_of_providers));

    // Asked once each, whatever the layout: the About frame needs the first, the
    // preferences window the second.
    const bool multi_window = core::supports(core::Cap::MultiWindow) != core::SupportLevel::Unsupported;
    const bool app_menu = core::supports(core::Cap::AppMenu) != core::SupportLevel::Unsupported;

    auto state = std::make_shared<SettingsState>();
    state->groups = std::move(merged);
    state->about = std::move(about);
    // Without an explicit title the default stays a computed source, evaluated when read instead
    // of being fixed here.
    state->title = title ? std::move(*title) : pieces::computed([] { return default_settings_title(); });
    // The signals are created under the root scope, because under the caller's scope they would go
    // away with it while the state is still in use.
    reactive::with_owner(reactive::root_scope(), [&] {
        state->selected_group = reactive::create_signal(std::string());
        state->page_stack = reactive::create_signal(PageStack{});
    });
    // An explicit choice wins. Otherwise the split layout needs both capabilities: multiple
    // windows without an application menu gives compact = true, and both together give false.
    state->compact = compact.value_or(!multi_window || !app_menu);

    {
        // Locals are destroyed in reverse order, so the write borrow ends before the old state is
        // released; declaring them the other way round would run its destructors while the record
        // is still borrowed.
        std::shared_ptr<SettingsState> previous;  // released after the borrow
        auto current = detail::settings_record().current.write();
        previous = std::exchange(*current, state);
    }

    // The result matters below: a build that registers no preferences window must drop the one
    // left by an earlier build.
    const bool preferences = detail::register_preferences_window(state, window_size, app_menu);
    if (state->about) detail::register_about_window(state, !multi_window);
    detail::keep_only_this_builds_windows(preferences, state->about.has_value());
    detail::register_route_hosts(state);
    return state;
}

// ---- Questions -------------------------------------------------------------------------------------

std::string settings_page_title(const std::optional<std::string>& page) {
    if (!page) return localization::translate("yat_about");
    constexpr std::string_view prefix = "page:";
    if (page->starts_with(prefix)) return page->substr(prefix.size());
    if (auto state = current_settings_state()) {
        if (const SettingsGroup* group = state->find_available_group(*page)) return pieces::read(group->title);
    }
    return *page;
}

std::string SettingsRoute::title() const { return settings_page_title(page); }

// Holds in the same case in which register_preferences_window registers nothing, so the app has to
// show the settings itself.
bool needs_in_app_settings(const SettingsState& state) {
    return state.compact && core::supports(core::Cap::AppMenu) == core::SupportLevel::Unsupported;
}

std::string default_settings_title() {
    // Uses the label of the Preferences menu role, so the window title and the menu item share one
    // wording.
    return core::menu_role_shown_label(spec::MenuRole::Preferences);
}

}  // namespace yat::piece_settings
