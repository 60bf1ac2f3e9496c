// The search field "yat::search": in the window toolbar (a searchable piece, or
// the split view's field where the backend shows toolbar search fields), or
// inline in the split view's sidebar.
//
// The application owns the query as a binding cell. Every change the user types
// is written to it at once, one write per change; a submission calls `on_submit`
// and writes nothing. Changes the application makes are sent to the native field,
// except the ones that came from the field itself: a query cell holds the text the
// field shows, so each change crosses the boundary once. Suggestions follow what
// their closure reads and are sent only when the list changed.
//
//     view.searchable(SearchField{.prompt = localized(search_key), .text = query});
//
// The one trap: the field lives as long as the owner current when it was
// installed; its toolbar item, its handler and its effects end with that owner.
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/value_binding.hpp"
#include "yat/spec/toolbar.hpp"

namespace yat::pieces {

inline constexpr const char* search_item_id = "yat::search";

using SuggestionSource = std::shared_ptr<const std::function<std::vector<std::string>(const std::string& query)>>;
using SubmitHandler = std::shared_ptr<const std::function<void(const std::string& query)>>;
using SuggestionChosen = std::shared_ptr<const std::function<void(std::uint64_t index)>>;

struct SearchField {
    std::optional<FlagSource> enabled{};  // none: always shown
    std::vector<TextSource> scopes{};   // not shown in the toolbar
    std::optional<TextSource> prompt{};  // none: ""
    reactive::BindingCell<std::string> text{};
    SuggestionSource suggestions{};
    SubmitHandler on_submit{};
};

enum class SearchPlacement : std::uint8_t { Automatic = 0, Toolbar = 1, Inline = 2 };

struct SidebarSearch {
    std::vector<TextSource> scopes{};
    std::optional<TextSource> prompt{};
    reactive::BindingCell<std::string> text{};
    // The selected scope's index; the native field reports a scope the user picks
    // as `Selected` on the split view's node.
    std::optional<reactive::BindingCell<std::uint64_t>> scope{};
    SuggestionSource suggestions{};
    SubmitHandler on_submit{};
    // Hears the index of the suggestion the user picked (`SearchValue`). Kept in a
    // signal and read when the pick arrives, so it can be swapped while the view
    // lives.
    std::optional<reactive::Signal<SuggestionChosen>> on_suggestion{};
    std::array<std::uint8_t, 2> flags{};  // the split view's own
    SearchPlacement placement = SearchPlacement::Automatic;
};

// What the split view builds its sidebar from; the placement is resolved.
struct SidebarSearchSnapshot {
    std::string text;
    std::string prompt;
    std::vector<std::string> scope_titles;
    std::vector<std::string> suggestions;
    std::uint64_t scope = 0;
    std::array<std::uint8_t, 2> flags{};
    SearchPlacement placement = SearchPlacement::Inline;
};

// What rebuilding the toolbar item needs.
struct SearchItemContext {
    std::shared_ptr<Guarded<std::string>> prompt;
    spec::MenuActionId handler = 0;
    std::uint8_t scope_placement = 0;
};

// The searchable decorator's work, inside the toolbar scope the piece was built in.
void install_search_field(SearchField field);

// `Automatic` asks "Toolbar" then "ToolbarSearch"; `Toolbar` only the latter.
SidebarSearchSnapshot snapshot_sidebar_search(const SidebarSearch& search);
void install_sidebar_search(const SidebarSearch& search, NodeId split_view, core::ToolbarHost host,
                            const SidebarSearchSnapshot& snapshot);

spec::ToolbarItem build_search_item(const SearchItemContext& context, std::string query,
                                    std::vector<std::string> suggestions);

}  // namespace yat::pieces
