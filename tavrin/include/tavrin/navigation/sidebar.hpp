// The workspace sidebar's model: the eight smart views with their count badges,
// the lists under their groups, the tags in use and the Tools pages, as the
// entries a navigation split view shows.
//
// Every part is bound to the scene: badges, lists and tags are closures that read
// `documents` (and `today`) tracked each time the sidebar reads them, and titles
// resolve in the locale current then. The sidebar writes nothing but the selected
// view, through `Scene::select_view`. UI thread only.
//
// The one trap: a section's title rides on its first item, so a section whose
// source yields nothing shows no header at all (no tags: no "Tags").
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/scene/document_reads.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/nav/nav_item.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::piece_settings {
struct SettingsState;
}

namespace tavrin {

// The badge of a smart view: its count in the current locale, empty for none.
std::string view_count_text(const Scene& scene, std::string_view key);

// The smart view at a sidebar position, with its style and badge.
yat::pieces::NavItem smart_view_item(const Scene& scene, std::size_t position);

// One item per list; the first list of each group opens the section
// "group-<group id>" titled with the group's title.
std::vector<yat::pieces::NavItem> list_nav_items(const std::vector<SidebarList>& lists);
// One item per tag name, keyed "tag:<name>".
std::vector<yat::pieces::NavItem> tag_nav_items(const std::vector<std::string>& names);

// The settings as a sidebar item: only when they are offered to the sidebar and
// the toolkit has no application menu to reach them by; marks them embedded.
std::optional<yat::pieces::NavItem> settings_nav_item(const std::shared_ptr<yat::piece_settings::SettingsState>& state,
                                                      bool offered_to_sidebar, std::string id);

// The pages of the Tools items.
struct ToolPages {
    std::function<yat::core::BoxedPiece()> organize;
    std::function<yat::core::BoxedPiece()> servers;
};

// The four sections in order: Workspace, the lists, Tags, Tools.
std::vector<yat::pieces::NavEntry> workspace_sections(const Scene& scene, ToolPages pages,
                                                      std::optional<yat::pieces::NavItem> settings);

// The split view's selection: the selected view's key ("" for none); choosing an
// item selects its view through `Scene::select_view` (choosing "" selects none).
class ViewSelection final : public yat::reactive::ValueBinding<std::string> {
public:
    explicit ViewSelection(Scene scene) : scene_(std::move(scene)) {}
    std::string get() const override { return scene_.view.get().value_or(std::string()); }
    std::string get_untracked() const override { return scene_.view.get_untracked().value_or(std::string()); }
    bool set(std::string key) const override;

private:
    Scene scene_;
};

// Whether an item is selected, for the split view's detail column: false clears
// the selection (the detail column was closed); true selects nothing by itself.
class ItemSelected final : public yat::reactive::ValueBinding<bool> {
public:
    explicit ItemSelected(Scene scene) : scene_(std::move(scene)) {}
    bool get() const override { return scene_.selected.get().has_value(); }
    bool get_untracked() const override { return scene_.selected.get_untracked().has_value(); }
    bool set(bool selected) const override;

private:
    Scene scene_;
};

// Whether the content column shows the item list for the selected key: for none,
// and for every key but the Tools pages'.
bool uses_item_list(const std::optional<std::string>& key);

}  // namespace tavrin
