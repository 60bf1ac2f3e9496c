// The sidebar model of a navigation split view: items, the section an item may
// open, the entries a caller appends, and the rows the split view keeps.
//
// A caller declares the sidebar as a list of `NavEntry` values in display order:
// a fixed item, or a closure that yields items each time the sidebar is read (so
// lists whose members change stay current). A section is not a record of its own:
// it is the run of rows from an item that carries a `NavSectionStart` to the next
// such item, and its title reaches the sidebar only through that first item.
//
//     items.push_back(NavItem("inbox", localized(LocalizedText("inbox"))).with_symbol("tray"));
//     append_nav_section(items, LocalizedText("tags"), nav_entries([tags] { return tag_items(tags); }));
//
// Once built, a `NavRowsCell` holds the rows and the content builders; the rows
// never change afterwards, only what the closures, titles and badges yield.
//
// The one trap: a custom closure runs in its reader's reactive context, so what
// it reads subscribes the sidebar; it must not depend on how often it runs.
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/spec/color.hpp"
#include "yat/spec/menu_entry.hpp"

namespace yat::localization {
class LocalizedText;
}

namespace yat::pieces {

// Builds a row's detail page each time the page is (re)built.
using NavContent = std::shared_ptr<const std::function<core::BoxedPiece()>>;
// Builds the page of a key that no row's builder serves.
using NavFallback = std::shared_ptr<const std::function<core::BoxedPiece(const std::string& key)>>;

// The mark that an item opens a section. A section made by `append_nav_section`
// has no id; its header is then keyed by the first item's id.
struct NavSectionStart {
    std::optional<std::string> id;
    TextSource title;
};

// One sidebar item; moved through the builder steps, each replacing what it sets.
struct NavItem {
    NavItem(std::string id_, TextSource title_) : id(std::move(id_)), title(std::move(title_)) {}

    std::string id;  // the key of content, selection, saved state, reorder and regroup
    TextSource title;
    std::optional<std::string> symbol;
    std::optional<TextSource> badge;  // an empty text shows no badge
    std::optional<std::string> detail;
    std::optional<spec::Color> accent;
    std::optional<NavSectionStart> section;
    std::optional<spec::Color> tint;
    NavContent content;
    std::vector<spec::MenuEntry> menu;
    bool page_flag = false;  // handed to the row's detail page

    NavItem with_symbol(std::string name) &&;
    NavItem with_section(std::string section_id, TextSource section_title) &&;
    NavItem with_badge(std::function<std::string()> badge_text) &&;
    NavItem with_tint(spec::Color color) &&;
    NavItem with_menu(std::vector<spec::MenuEntry> entries) &&;
    template <class F>
        requires std::is_convertible_v<std::invoke_result_t<F&>, core::BoxedPiece>
    NavItem with_content(F&& build) && {
        content = std::make_shared<const std::function<core::BoxedPiece()>>(
            [build = std::forward<F>(build)]() mutable -> core::BoxedPiece { return build(); });
        return std::move(*this);
    }
};

// Yields the items of a custom entry, for one reading.
using NavItemsClosure = std::function<std::vector<NavItem>()>;

// One element of a sidebar description: one item, or a closure yielding items.
using NavEntry = std::variant<NavItem, NavItemsClosure>;

namespace detail {
inline void add_nav_entry(std::vector<NavEntry>& out, NavItem item) { out.emplace_back(std::move(item)); }
inline void add_nav_entry(std::vector<NavEntry>& out, std::optional<NavItem> item) {
    if (item) out.emplace_back(std::move(*item));
}
inline void add_nav_entry(std::vector<NavEntry>& out, NavItemsClosure items) { out.emplace_back(std::move(items)); }
template <class F>
    requires(!std::is_same_v<std::decay_t<F>, NavItemsClosure> &&
             std::is_invocable_r_v<std::vector<NavItem>, std::decay_t<F>&>)
void add_nav_entry(std::vector<NavEntry>& out, F&& items) {
    out.emplace_back(NavItemsClosure(std::forward<F>(items)));
}
}  // namespace detail

// The entries of a section, in order: an item gives one entry, an absent optional
// item none, a closure yielding items one custom entry.
template <class... E>
std::vector<NavEntry> nav_entries(E&&... entries) {
    std::vector<NavEntry> out;
    out.reserve(sizeof...(E));
    (detail::add_nav_entry(out, std::forward<E>(entries)), ...);
    return out;
}

// Appends a titled section to `items`. The title lands on the first item: a fixed
// one keeps a section start of its own, and a closure gives the title to the first
// item of every reading that yields one. No entries: nothing is appended.
void append_nav_section(std::vector<NavEntry>& items, TextSource title, std::vector<NavEntry> entries);
// The same, titled by a message resolved in the locale tracked at each reading.
void append_nav_section(std::vector<NavEntry>& items, const localization::LocalizedText& title,
                        std::vector<NavEntry> entries);

// ---- Stored rows ----------------------------------------------------------------------

// A stored row: a fixed item (its content moved into the cell's map) or a custom
// entry's closure.
using NavRow = std::variant<NavItem, NavItemsClosure>;

// The rows of one nav list and the builders of their pages, shared by the split
// view, its effects and its closures.
struct NavRowsCell {
    std::unordered_map<std::string, NavContent> static_content;  // fixed items, filled at build
    std::vector<NavRow> rows;                                    // never changed after build
    Guarded<std::unordered_map<std::string, NavContent>> dynamic_content;  // refilled by each reading
    NavFallback fallback;
};
using SharedNavRows = std::shared_ptr<NavRowsCell>;

// Turns entries into rows; a later fixed item's content replaces an earlier one's
// under the same key.
SharedNavRows make_nav_rows(std::vector<NavEntry> entries, NavFallback fallback = nullptr);

}  // namespace yat::pieces
