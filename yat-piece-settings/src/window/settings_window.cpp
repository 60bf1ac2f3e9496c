/*
 * Opens the settings in the form that suits the state and builds the pages reached from its root
 * list. In compact mode navigation runs through page_stack, whose entries page_for_path_entry
 * turns into pages; otherwise selected_group picks the group and core opens the preferences.
 * install_settings_window fills the table of entry functions, and open_settings_window takes its
 * root page from that table. Opening needs a current settings state, without which open and
 * show_settings_group return false.
 */
#include "yat/piece_settings/settings_window.hpp"

#include "yat/piece_settings/page_pieces.hpp"
#include "registry/settings_record.hpp"
#include "yat/base/log.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/piece_settings/about_page.hpp"
#include "yat/piece_settings/element_ids.hpp"
#include "yat/pieces/containers/card.hpp"

namespace yat::piece_settings {

namespace {

using core::BoxedPiece;

constexpr std::string_view preferences_window = "yat.preferences";
constexpr std::string_view page_prefix = "page:";

core::ContentBuilder window_content(std::function<BoxedPiece()> build) {
    return std::make_shared<const std::function<BoxedPiece()>>(std::move(build));
}

}  // namespace

void install_settings_window() {
    SettingsWindowEntries entries;
    entries.split_view = [](const State& state) { return settings_split_view(state); };
    entries.root_page = [](const State& state, bool presented) { return settings_root_page(state, presented); };
    entries.about_content = [](const AboutContent& content) { return settings_about_content(content); };
    entries.open_settings_window = [](const State& state) { open_settings_window(state); };
    entries.open_at = [](const std::string& route) { return show_settings_group(route); };
    install_settings_window_entries(std::move(entries));
}

// Compact mode first tries the "settings" route of the running app; only if that navigation is
// refused does a separate window open.
bool open() {
    const auto state = current_settings_state();
    if (!state) {
        YAT_LOG(warn, detail::settings_log, "yat-piece-settings: open() before Preferences::install()");
        return false;
    }
    if (!state->compact) return core::open_preferences();
    if (core::navigate("settings")) return true;
    open_settings_window(state);
    return true;
}

bool show_settings_group(std::string_view path) {
    const auto state = current_settings_state();
    if (!state) return false;
    // Only the part before the first slash counts: "general/theme" gives "general", and a path
    // without a slash is taken whole. "about" is tested before the groups, so a group with that id
    // cannot be reached here.
    const std::string segment(path.substr(0, path.find('/')));
    if (segment == "about") return core::open_about();
    if (!state->find_available_group(segment)) return false;
    if (!state->compact) {
        // Set before opening, because settings_split_view picks the first group only while the
        // selection is empty.
        state->selected_group.set(segment);
        return core::open_preferences();
    }
    const auto route = core::current_route();
    const bool shown = route && (*route == "settings" || route->starts_with("settings/"));
    const bool result = shown || open();
    // Comes after open(), which may go through open_settings_window and empty the stack; set
    // earlier, the group could be lost. The whole stack is replaced, so going back leads to the
    // root list.
    state->page_stack.set(PageStack{segment});
    return result;
}

void open_settings_window(const State& state) {
    const auto root_page = detail::window_entry(&SettingsWindowEntries::root_page, "root_page");
    if (!root_page) return;
    // A reopened window starts at the root; an open one keeps its page.
    if (!core::window_node(preferences_window)) state->page_stack.set(PageStack{});
    spec::AppSpec description;
    description.title = pieces::read_untracked(state->title);
    description.window_id = std::string(preferences_window);
    description.window_kind = 1;
    core::open_window(std::move(description), window_content([state, root_page] { return root_page(state, true); }));
}

void open_settings_page(const State& state, const std::string& name, PageBuilder builder) {
    // Registered before the push, since the compact path stores only a name: "licences" becomes
    // the entry "page:licences", and page_for_path_entry strips the prefix and looks the builder
    // up.
    register_settings_page(name, builder);
    if (state->compact) {
        state->page_stack.update([&](PageStack& pages) { pages.emplace_back(std::string(page_prefix) + name); });
        return;
    }
    spec::AppSpec description;
    description.title = name;
    description.window_id = "yat.settings." + name;
    description.default_size = {480, 560};
    description.window_kind = 1;
    description.fit_to_content = true;
    core::open_window(std::move(description), window_content([builder = std::move(builder)] {
                          return builder ? (*builder)() : pieces::empty_piece();
                      }));
}

// No entry means the about page. The prefix is tested before the groups, so a group id must not
// begin with "page:". A page or group that cannot be found, or a builder that returns nothing,
// gives an empty piece.
BoxedPiece page_for_path_entry(const State& state, const std::optional<std::string>& entry) {
    if (!entry) return settings_about_page(state);
    if (entry->starts_with(page_prefix)) {
        const PageBuilder builder = find_settings_page(std::string_view(*entry).substr(page_prefix.size()));
        if (!builder) return pieces::empty_piece();
        BoxedPiece page = (*builder)();
        return page ? std::move(page) : pieces::empty_piece();
    }
    if (const SettingsGroup* group = state->find_available_group(*entry))
        return settings_group_page(state, *group, false);
    return pieces::empty_piece();
}

BoxedPiece settings_root_list(const State& state) {
    std::vector<BoxedPiece> items;
    if (state->about) items.push_back(about_card(state));
    for (const SettingsGroup* group : visible_groups(state->groups)) {
        if (group->own_card) items.push_back(detail::box(pieces::SectionCard(group_navigation_row(state, *group))));
    }
    const auto others = visible_groups(state->groups, true);
    // A lone group without dynamic sections is laid out directly on the root, sparing the user a
    // page with a single way in. Two groups, or one with dynamic sections, get navigation rows in
    // a shared card; with none, nothing is added.
    if (others.size() == 1 && !others.front()->dynamic_sections) {
        const SettingsGroup& only = *others.front();
        for (const SettingsSection& section : only.sections)
            if (auto piece = section_piece(state, section)) items.push_back(std::move(*piece));
        if (only.footer_builder) items.push_back((*only.footer_builder)());
    } else if (!others.empty()) {
        items.push_back(detail::box(pieces::SectionCard(group_navigation_rows(state, others))));
    }
    auto list = core::decorate(detail::stack_piece(std::move(items), 16, core::StackAxis::vertical,
                                                   core::StackAlignment::start))
                    .padding_all(16)
                    .push_flex(core::FlexAxis::horizontal)
                    .element_id(core::static_element_id(declared_element_id("settings_root")));
    return detail::scrolled(core::box_piece(std::move(list)));
}

}  // namespace yat::piece_settings
