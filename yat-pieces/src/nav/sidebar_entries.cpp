/*
 * Flattens navigation rows into the header and item entries a sidebar shows, and keeps them in a
 * signal that changes when the rows do. nav_sidebar_entries does the conversion, and
 * nav_entries_signal runs it once for the first value and again in an effect.
 */
#include "yat/pieces/nav/sidebar_entries.hpp"

#include <memory>
#include <utility>

#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {

// Takes the columns by value because it moves strings out of them. With a header in section mail
// on the first of rows inbox and sent, the result is header:mail, item:inbox, item:sent, and both
// items point to header:mail.
std::vector<SidebarEntry> nav_sidebar_entries(NavColumns columns) {
    std::vector<SidebarEntry> out;
    out.reserve(columns.size() + columns.size() / 4);
    std::optional<std::string> current_header;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns.header_titles.at(i)) {
            const std::optional<std::string>& section_id = columns.section_ids.at(i);
            SidebarEntry header;
            header.kind = SidebarEntryKind::header;
            // A header without a section id borrows the key of its first row, which is still
            // intact here.
            header.key = "header:" + (section_id ? *section_id : columns.keys[i]);
            header.title = *columns.header_titles[i];
            header.section_id = section_id;
            current_header = header.key;
            out.push_back(std::move(header));
        }
        SidebarEntry item;
        item.key = "item:" + columns.keys[i];
        item.title = std::move(columns.titles.at(i));
        item.menu = std::move(columns.menus.at(i));
        item.header_key = current_header;
        item.symbol = std::move(columns.symbols.at(i));
        item.badge = std::move(columns.badges.at(i));
        item.detail = std::move(columns.details.at(i));
        // The key moves out last, after the header and item keys were made from it.
        item.item_id = std::move(columns.keys[i]);
        item.tint = columns.tints.at(i);
        item.accent = columns.accents.at(i);
        out.push_back(std::move(item));
    }
    return out;
}

reactive::Signal<std::vector<SidebarEntry>> nav_entries_signal(const SharedNavRows& rows) {
    // Untracked, so the caller does not come to depend on the rows; the effect below does that.
    std::vector<SidebarEntry> first = reactive::untrack([&] { return nav_sidebar_entries(nav_flatten_rows(*rows)); });
    auto signal = reactive::create_signal(first);
    // Seeded with the first value, so a first run that reads the same rows writes
    // nothing.
    auto previous = std::make_shared<std::vector<SidebarEntry>>(std::move(first));
    reactive::create_effect([rows, signal, previous] {
        std::vector<SidebarEntry> now = nav_sidebar_entries(nav_flatten_rows(*rows));
        // Equal entries stop here, which spares the sidebar an update when the rows changed in
        // ways it does not show.
        if (now == *previous) return;
        *previous = now;
        reactive::untrack([&] { signal.set(std::move(now)); });
    });
    return signal;
}

}  // namespace yat::pieces
