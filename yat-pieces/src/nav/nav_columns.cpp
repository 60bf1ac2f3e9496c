/*
 * Flattens navigation rows, both fixed items and closures that yield items, into parallel columns,
 * and answers lookups by key. Index i stands for the same item in every column. Flattening also
 * records the content of yielded items in dynamic_content, so it has to run before a page lookup
 * can find them there.
 */
#include "yat/pieces/nav/nav_columns.hpp"

#include <fmt/format.h>

#include "yat/base/overloaded.hpp"
#include "yat/base/panic.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {
namespace {

// Pushes exactly one value to each column, nullopt where the item has none, or the indexes would
// drift apart. Titles and badges go through read, so callers that must not follow them wrap the
// flattening in untrack.
void add_nav_column_row(NavColumns& out, const NavItem& item) {
    out.keys.push_back(item.id);
    out.titles.push_back(read(item.title));
    out.symbols.push_back(item.symbol);
    std::optional<std::string> badge;
    if (item.badge) {
        std::string text = read(*item.badge);
        // An empty text counts as no badge.
        if (!text.empty()) badge = std::move(text);
    }
    out.badges.push_back(std::move(badge));
    out.details.push_back(item.detail);
    out.accents.push_back(item.accent);
    out.header_titles.push_back(item.section ? std::optional<std::string>(read(item.section->title)) : std::nullopt);
    out.section_ids.push_back(item.section ? item.section->id : std::nullopt);
    out.tints.push_back(item.tint);
    out.menus.push_back(item.menu);
}

}  // namespace

NavColumns nav_flatten_rows(NavRowsCell& rows) {
    NavColumns out;
    for (const NavRow& row : rows.rows) {
        std::visit(Overloaded{[&](const NavItem& item) { add_nav_column_row(out, item); },
                              [&](const NavItemsClosure& yield) {
                                  for (NavItem& item : yield()) {
                                      // For a repeated id the last item with content wins; an item
                                      // without content leaves an earlier entry in place.
                                      if (item.content) (*rows.dynamic_content.write())[item.id] = item.content;
                                      add_nav_column_row(out, item);
                                  }
                              }},
                   row);
    }
    return out;
}

// Tries fixed content, then yielded content, then the fallback, and ends with an empty piece.
core::BoxedPiece nav_find_row_by_key(NavRowsCell& rows, const std::string& key) {
    NavContent dynamic;
    {
        // Copied out so the guard is released before any content runs; content that flattens the
        // rows again has to write this map.
        auto map = rows.dynamic_content.read();
        if (auto found = map->find(key); found != map->end()) dynamic = found->second;
    }
    if (auto found = rows.static_content.find(key); found != rows.static_content.end()) return (*found->second)();
    if (dynamic) return (*dynamic)();
    if (rows.fallback) return (*rows.fallback)(key);
    return empty_piece();
}

// True just where nav_find_row_by_key would reach the fallback; a null map entry counts as no
// entry in both.
bool nav_page_is_fallback(NavRowsCell& rows, const std::string& key) {
    if (!rows.fallback || rows.static_content.contains(key)) return false;
    auto map = rows.dynamic_content.read();
    auto found = map->find(key);
    return found == map->end() || !found->second;
}

// Searches fixed items only, so a key that a closure yields gives nullopt.
std::optional<TextSource> nav_row_title_by_key(const NavRowsCell& rows, const std::string& key) {
    for (const NavRow& row : rows.rows)
        if (const auto* item = std::get_if<NavItem>(&row); item && item->id == key) return item->title;
    return std::nullopt;
}

bool nav_row_flag_by_key(const NavRowsCell& rows, const std::string& key) {
    for (const NavRow& row : rows.rows) {
        if (const auto* item = std::get_if<NavItem>(&row)) {
            if (item->id == key && item->page_flag) return true;
            continue;
        }
        const auto& yield = std::get<NavItemsClosure>(row);
        // Closures are run again for this search, untracked, so that asking for a flag subscribes
        // the caller to nothing they read.
        for (const NavItem& item : reactive::untrack([&] { return yield(); }))
            if (item.id == key && item.page_flag) return true;
    }
    return false;
}

std::optional<std::string> nav_find_key(const std::vector<std::string>& keys, const std::string& text) {
    for (const std::string& key : keys)
        if (key == text) return key;
    return std::nullopt;
}

bool nav_row_changed(const NavColumns& now, const NavColumns& before, std::size_t index) {
    // Only rows present in both column sets can be compared; any other index panics. A change in
    // header title, section id or menu alone does not count as a changed row.
    if (index >= now.size() || index >= before.size())
        panic(fmt::format("nav row {} is outside the columns ({} and {} rows)", index, now.size(), before.size()));
    return now.titles[index] != before.titles[index] || now.symbols[index] != before.symbols[index] ||
           now.badges[index] != before.badges[index] || now.details[index] != before.details[index] ||
           now.tints[index] != before.tints[index] || now.accents[index] != before.accents[index];
}

}  // namespace yat::pieces
