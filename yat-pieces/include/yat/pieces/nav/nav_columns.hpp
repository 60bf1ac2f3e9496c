// The rows of a nav list flattened into columns, and the look-ups by row key.
//
// Every consumer that needs the rows as plain data starts from `NavColumns`: one
// entry per visible row in each of ten columns, custom rows expanded into the
// items they yield for this reading. Flattening reads titles, badges and custom
// closures in the caller's reactive context: inside an effect it subscribes the
// effect; wrap it in `reactive::untrack` for a snapshot that subscribes nothing.
//
//     const NavColumns columns = nav_flatten_rows(*rows);
//     core::build_boxed_piece(nav_find_row_by_key(*rows, columns.keys[0]), page);
//
// The one trap: builders and custom closures run with no borrow of the cell held;
// a custom closure that reads the dynamic content map itself is the standard
// borrow failure. UI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/piece/piece.hpp"
#include "yat/pieces/nav/nav_item.hpp"
#include "yat/spec/color.hpp"
#include "yat/spec/menu_entry.hpp"

namespace yat::pieces {

struct NavColumns {
    std::vector<std::string> keys;
    std::vector<std::string> titles;
    std::vector<std::optional<std::string>> symbols;
    std::vector<std::optional<std::string>> badges;  // none also for an empty text
    std::vector<std::optional<std::string>> details;
    std::vector<std::optional<spec::Color>> accents;
    std::vector<std::optional<std::string>> header_titles;  // present exactly where a row opens a section
    std::vector<std::optional<std::string>> section_ids;
    std::vector<std::optional<spec::Color>> tints;
    std::vector<std::vector<spec::MenuEntry>> menus;

    std::size_t size() const noexcept { return keys.size(); }
};

// One entry per fixed row and per item each custom row yields now; the content
// builders of those items go into the dynamic map under their ids.
NavColumns nav_flatten_rows(NavRowsCell& rows);

// The page for a key: the fixed items' builder first, then the one a custom row
// yielded, then the fallback, else an empty piece.
core::BoxedPiece nav_find_row_by_key(NavRowsCell& rows, const std::string& key);
// Whether the page for a key is the fallback's: no fixed item's builder nor a
// custom row's serves it.
bool nav_page_is_fallback(NavRowsCell& rows, const std::string& key);
// A copy of the title source of the first fixed row with the key.
std::optional<TextSource> nav_row_title_by_key(const NavRowsCell& rows, const std::string& key);
// Whether a row with the key, fixed or yielded by a custom row (asked untracked),
// has its page flag set; the first one that has wins.
bool nav_row_flag_by_key(const NavRowsCell& rows, const std::string& key);
// A copy of the first key equal to the text.
std::optional<std::string> nav_find_key(const std::vector<std::string>& keys, const std::string& text);

// Whether the row at `index` shows differently: title, symbol, badge, detail,
// tint or accent (a colour holding a NaN never equals itself). An index outside
// either column list is a Panic.
bool nav_row_changed(const NavColumns& now, const NavColumns& before, std::size_t index);

}  // namespace yat::pieces
