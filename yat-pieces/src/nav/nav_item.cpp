/*
 * Prepares navigation items and gathers them into the shared cell that the menu and its lookups
 * work on. The with_ methods chain on temporaries, each changing the item in place and passing it
 * along. A section is not an entry of its own but a mark on the item that opens it.
 */
#include "yat/pieces/nav/nav_item.hpp"

#include "yat/localization_ui/localized_text.hpp"

namespace yat::pieces {

NavItem NavItem::with_symbol(std::string name) && {
    symbol = std::move(name);
    return std::move(*this);
}

NavItem NavItem::with_section(std::string section_id, TextSource section_title) && {
    section = NavSectionStart{std::move(section_id), std::move(section_title)};
    return std::move(*this);
}

NavItem NavItem::with_badge(std::function<std::string()> badge_text) && {
    badge = core::bound<std::string>(std::move(badge_text));
    return std::move(*this);
}

NavItem NavItem::with_tint(spec::Color color) && {
    tint = color;
    return std::move(*this);
}

NavItem NavItem::with_menu(std::vector<spec::MenuEntry> entries) && {
    menu = std::move(entries);
    return std::move(*this);
}

void append_nav_section(std::vector<NavEntry>& items, TextSource title, std::vector<NavEntry> entries) {
    // With no item to carry the title, the section leaves no trace.
    if (entries.empty()) return;
    NavSectionStart start{std::nullopt, std::move(title)};
    auto first = entries.begin();
    if (auto* item = std::get_if<NavItem>(&*first)) {
        // An item that already opens a section keeps its own title, and the new one is dropped.
        if (!item->section) item->section = std::move(start);
    } else {
        // A closure's items exist only per reading, so the title is given to the
        // first item of each reading that yields one.
        *first = NavItemsClosure([start = std::move(start), yield = std::move(std::get<NavItemsClosure>(*first))] {
            std::vector<NavItem> got = yield();
            // start is copied here because the closure runs again at each flattening and needs it
            // every time.
            if (!got.empty() && !got.front().section) got.front().section = start;
            return got;
        });
    }
    for (NavEntry& entry : entries) items.push_back(std::move(entry));
}

void append_nav_section(std::vector<NavEntry>& items, const localization::LocalizedText& title,
                        std::vector<NavEntry> entries) {
    append_nav_section(items, localized(title), std::move(entries));
}

// Splits fixed items into rows and content: the content goes to static_content under the item's
// id, where a later duplicate replaces an earlier one. Closures pass through unread, and their
// content is collected when the rows are flattened.
SharedNavRows make_nav_rows(std::vector<NavEntry> entries, NavFallback fallback) {
    auto cell = std::make_shared<NavRowsCell>();
    cell->fallback = std::move(fallback);
    cell->rows.reserve(entries.size());
    for (NavEntry& entry : entries) {
        if (auto* item = std::get_if<NavItem>(&entry)) {
            if (item->content) cell->static_content[item->id] = std::move(item->content);
            item->content = nullptr;
            cell->rows.emplace_back(std::move(*item));
        } else {
            cell->rows.emplace_back(std::move(std::get<NavItemsClosure>(entry)));
        }
    }
    return cell;
}

}  // namespace yat::pieces
