/*
 * Walks a menu tree depth first and collects, in menu order, the items that fit a query. The whole
 * recursion shares one chain of submenu titles, which grows on entering a submenu and shrinks on
 * leaving it. An item must pass its own test and the path test, and its match gets a copy of the
 * chain at that point.
 */
#include "yat/script/menu/menu_search.hpp"

#include "yat/core/menu/menu.hpp"

namespace yat::script {

namespace {

bool item_matches(const spec::MenuItem& item, const MenuQuery& query) {
    // An element id in the query decides alone: title and command id are then ignored, and an item
    // without an id fails.
    if (query.element_id) return item.element_id && *item.element_id == *query.element_id;
    if (!item.title.empty() && item.title == query.title) return true;
    // A role item without a title is chosen by the label the menu shows for it.
    if (item.title.empty() && item.role && !query.title.empty() && core::menu_role_shown_label(*item.role) == query.title)
        return true;
    return query.command_id && item.role && core::menu_role_label_key(*item.role) == *query.command_id;
}

// The innermost path.size() titles of the chain equal the segments in order.
bool path_matches(const std::vector<std::string>& chain, std::span<const PathSegment> path) {
    // For the chain File, Recent, Today and a path of two segments, first is 1, so Recent and
    // Today are compared. An empty path fits at any depth.
    if (path.size() > chain.size()) return false;
    const std::size_t first = chain.size() - path.size();
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::string& title = chain[first + i];
        if (title != path[i].first && title != path[i].second) return false;
    }
    return true;
}

void search(std::span<const spec::MenuEntry> entries, const MenuQuery& query, std::vector<std::string>& chain,
            std::vector<MenuMatch>& found) {
    for (const auto& entry : entries) {
        if (const auto* submenu = std::get_if<spec::MenuSubmenu>(&entry.value)) {
            chain.push_back(submenu->title);
            search(submenu->children, query, chain, found);
            chain.pop_back();
        } else if (const auto* item = std::get_if<spec::MenuItem>(&entry.value)) {
            if (item_matches(*item, query) && path_matches(chain, query.path))
                found.push_back(MenuMatch{item->action, item->enabled, chain});
        }
    }
}

}  // namespace

std::vector<MenuMatch> find_menu_items(std::span<const spec::MenuEntry> entries, const MenuQuery& query) {
    std::vector<MenuMatch> found;
    std::vector<std::string> chain;
    search(entries, query, chain, found);
    return found;
}

}  // namespace yat::script
