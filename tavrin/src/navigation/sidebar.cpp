/*
 * Builds the sidebar's entries and carries selections from it back to the scene.
 * workspace_sections lays out smart views, lists, tags and tools in that order. List and tag rows
 * are closures that read the scene when run, while the smart views are a fixed set whose badges
 * alone are computed. ViewSelection and ItemSelected write to the scene, and uses_item_list tells
 * by key which pages do without the item list.
 */
#include "tavrin/navigation/sidebar.hpp"

#include <utility>

#include "tavrin/catalog.hpp"
#include "tavrin/navigation/app_text.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/views/view_pieces.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/localization/decimal.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/piece_settings/settings_registry.hpp"
#include "yat/piece_settings/window_entries.hpp"

namespace tavrin {

namespace {

using yat::pieces::NavEntry;
using yat::pieces::NavItem;

// The tags' tint, the same for every tag.
constexpr Color tag_tint{36.0 / 255.0, 135.0 / 255.0, 114.0 / 255.0, 1.0};

}  // namespace

// A count of zero gives an empty string, so the badge of an empty view shows no "0".
std::string view_count_text(const Scene& scene, std::string_view key) {
    const std::size_t count = view_count(scene, key);
    if (count == 0) return std::string();
    return yat::localization::format_decimal(static_cast<double>(count), 0);
}

// The badge closure outlives this call, so it owns copies of the scene handle and the key; the key
// is therefore copied, not moved, into the item.
NavItem smart_view_item(const Scene& scene, std::size_t position) {
    std::string key(SmartView::key(position));
    SmartViewStyle style = smart_view_style(key);
    return NavItem(key, yat::pieces::localized(std::move(style.title)))
        .with_symbol(std::move(style.symbol))
        .with_tint(style.tint)
        .with_badge([scene, key] { return view_count_text(scene, key); });
}

std::vector<NavItem> list_nav_items(const std::vector<SidebarList>& lists) {
    std::vector<NavItem> items;
    items.reserve(lists.size());
    for (const SidebarList& list : lists) {
        NavItem item = NavItem(list.entry.list_id, yat::pieces::TextSource(list.entry.list_title))
                           .with_symbol("stack")
                           .with_tint(color_rgb(list.entry.color));
        // A list with no section is added without one. A section {"g7", "Home"} gives the section
        // id "group-g7" with the title "Home".
        if (list.section)
            item = std::move(item).with_section("group-" + list.section->first,
                                                yat::pieces::TextSource(list.section->second));
        items.push_back(std::move(item));
    }
    return items;
}

// The "tag:" prefix keeps tag keys apart from the other rows: a tag named "servers" becomes
// "tag:servers", so uses_item_list does not take it for the tools page.
std::vector<NavItem> tag_nav_items(const std::vector<std::string>& names) {
    std::vector<NavItem> items;
    items.reserve(names.size());
    for (const std::string& name : names)
        items.push_back(NavItem("tag:" + name, yat::pieces::TextSource(name)).with_symbol("tag").with_tint(tag_tint));
    return items;
}

std::optional<NavItem> settings_nav_item(const std::shared_ptr<yat::piece_settings::SettingsState>& state,
                                         bool offered_to_sidebar, std::string id) {
    // Where the toolkit has an application menu, the settings live in it instead.
    if (!state || !offered_to_sidebar || yat::core::supports(yat::core::Cap::AppMenu) != yat::core::SupportLevel::Unsupported)
        return std::nullopt;
    // Set only once the item is certain to be made, because the state is shared with its other
    // holders. The content closure keeps the state alive for as long as the item does.
    state->embedded = true;
    return NavItem(std::move(id), state->title).with_content([state] {
        return yat::piece_settings::settings_window_entries()->split_view(state);
    });
}

std::vector<NavEntry> workspace_sections(const Scene& scene, ToolPages pages, std::optional<NavItem> settings) {
    std::vector<NavEntry> sections;

    std::vector<NavEntry> views;
    for (std::size_t position = 0; position < SmartView::count; ++position)
        views.emplace_back(smart_view_item(scene, position));
    yat::pieces::append_nav_section(sections, yat::localization::LocalizedText(std::string(key::workspace)),
                                    std::move(views));

    // No title of its own: each group's first list opens a section.
    sections.emplace_back(yat::pieces::NavItemsClosure([scene] { return list_nav_items(sidebar_lists(scene)); }));

    yat::pieces::append_nav_section(
        sections, yat::localization::LocalizedText(std::string(key::tags)),
        yat::pieces::nav_entries(yat::pieces::NavItemsClosure([scene] { return tag_nav_items(sidebar_tag_names(scene)); })));

    yat::pieces::append_nav_section(
        sections, yat::localization::LocalizedText(std::string(key::tools)),
        yat::pieces::nav_entries(
            NavItem("organize", app_text(key::organize)).with_symbol("stack").with_content(std::move(pages.organize)),
            NavItem("servers", app_text(key::servers)).with_symbol("cloud").with_content(std::move(pages.servers)),
            std::move(settings)));
    return sections;
}

// An empty key means no view and reaches the scene as nullopt. Every request is accepted, hence
// the constant true.
bool ViewSelection::set(std::string key) const {
    scene_.select_view(key.empty() ? std::nullopt : std::optional<std::string>(std::move(key)));
    return true;
}

// Asking for a selection selects nothing, so it is kept only where one is there.
bool ItemSelected::set(bool selected) const {
    if (!selected) scene_.selected.set(std::nullopt);
    // Clearing reports true. Asking for true with nothing selected reports false and leaves the
    // scene as it was.
    return !selected || scene_.selected.get_untracked().has_value();
}

// These literals must match the ids of the tools rows in workspace_sections and the id passed to
// settings_nav_item; a new tools page left out here would get the item list beside it. No key at
// all counts as using the list.
bool uses_item_list(const std::optional<std::string>& key) {
    return !key || (*key != "servers" && *key != "organize" && *key != "settings");
}

}  // namespace tavrin
