// The navigation split view: a sidebar of rows beside the page of the selected
// row, with an optional content-list column between them.
//
// A caller describes the sidebar with `NavItem`s (nav_item.hpp), binds the
// selection to a text ("" = none) and builds the view once; the rows, pages,
// display mode and routes then follow through effects that live as long as the
// owner current at build time. The display mode comes from what the backend can
// show and the window's size class (nav_selection.hpp); routes select rows when
// `route_host` is set; the selection is restored and saved under `state_key`.
//
//     NavSplitView view{.title = localized(LocalizedText("planner")), .selection = selected};
//     view = std::move(view).item(NavItem("inbox", inbox_title).with_content(inbox_page));
//     const NodeId nav = std::move(view).build(parent);
//
// The sidebar is the backend's navigation menu, or the view's own list where the
// backend moves rows only in part and the caller lets rows move.
//
// The one trap: the selection binding, the predicates and the row closures are
// called from the view's effects and handlers; none of them may build or select
// synchronously in this view. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "yat/core/events/native_event.hpp"
#include "yat/core/nav/nav_types.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/pieces/nav/nav_item.hpp"
#include "yat/pieces/nav/nav_moves.hpp"
#include "yat/pieces/nav/nav_row_fraction.hpp"
#include "yat/pieces/nav/nav_selection.hpp"
#include "yat/pieces/search/search_field.hpp"
#include "yat/pieces/toolbar/toolbar_items.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

// How sidebar rows may be dragged: within their run (reorder) or between sections
// (regroup). The guard decides per row; the callback applies an accepted move.
struct NavRowMove {
    RowGuard guard;
    NavReorderCallback on_reorder;  // reorder only
    NavRegroupCallback on_regroup;  // regroup only

    static NavRowMove reorder(RowGuard guard, NavReorderCallback on_reorder) {
        return NavRowMove{std::move(guard), std::move(on_reorder), nullptr};
    }
    static NavRowMove regroup(RowGuard guard, NavRegroupCallback on_regroup) {
        return NavRowMove{std::move(guard), nullptr, std::move(on_regroup)};
    }
    bool is_regroup() const noexcept { return on_regroup != nullptr; }
};

// A flag the sidebar menu shows; the menu asks for it through `request` while it reads false.
struct NavMenuFlag {
    FlagSource flag;
    std::shared_ptr<const std::function<void()>> request;
};

// The priority a split view's route host answers with: the value of the nearest
// `NavPriority` provided on an enclosing scope (0 without one).
struct NavPriority {
    std::uint64_t value = 0;
};

struct NavSplitView {
    std::vector<NavEntry> rows{};
    TextSource title = std::string();
    reactive::BindingCell<std::string> selection{};  // required
    std::optional<std::string> state_key{};          // restore and save the selection under it
    std::vector<ToolbarItems> toolbars{};
    bool sidebar_toggle = true;
    std::optional<SidebarSearch> search{};
    std::optional<core::NavHeaderImage> header_image{};  // also gives the menu the row ids
    std::optional<NavRowMove> row_move{};
    // A sidebar of foldable sections (an outline, whatever `row_move` says): the ids
    // of the folded sections, and who hears (section id, unfolded) on each fold.
    std::optional<reactive::Signal<std::set<std::string>>> section_set{};
    std::shared_ptr<const std::function<void(const std::string& section, bool unfolded)>> section_action{};
    NavKeyPredicate keep_page{};  // a selected key whose row is gone stays selected, its page open
    NavBadges badges{};
    std::optional<NavMenuFlag> menu_flag{};
    std::function<core::BoxedPiece()> sidebar_header{};
    std::function<core::BoxedPiece()> sidebar_footer{};
    std::function<void(const core::NativeEvent&)> on_event{};  // every event of the "yat.nav" node
    NavKeyPredicate gate{};                                     // gated rows; none: every row
    std::optional<reactive::BindingCell<bool>> unlock{};        // a gated row's page may open
    std::optional<TextSource> gate_title{};
    // The content-list column. Where the backend shows no such column, a gated row's
    // page holds it beside the row's own page instead (spacing 8, the column
    // `gate_width` wide).
    NavContent gate_content{};
    double gate_width = 300.0;
    NavFallback content_fallback{};  // pages of keys no row's builder serves
    // The fallback builds one page whatever the key, its content following the
    // selection by itself: a selection moving between two rows it serves (of
    // the same gate and page flag) keeps the open page rather than build it again.
    bool fallback_shared = false;
    bool route_host = true;
    std::uint8_t mode_policy = 2;      // 0 adaptive tabs, 1 tabs, 2 split
    std::uint8_t mode_override = 255;  // 0-3 fixes the mode; 255 follows the window

    // Appends one entry (an item, or a closure yielding items).
    NavSplitView item(NavEntry entry) &&;
    // Builds the "yat.nav" node and everything under it.
    NodeId build(const NodeId& parent) &&;
    core::BoxedPiece boxed() &&;
};

// What a built split view keeps; the planner and tests reach the state through it.
struct NavSplitHandle {
    SharedNavSelection selection;
    NavPresentation presentation;
    NodeId node;
    NodeId sidebar_page;
    NodeId column_page;  // none without a content-list column in use
    std::optional<std::uint64_t> host_id;  // with `route_host`
    core::NavHost route_host;              // the operations registered (or that would be)
};
// Builds like `NavSplitView::build` and answers what it kept.
NavSplitHandle build_nav_split_view(NavSplitView view, const NodeId& parent);

}  // namespace yat::pieces
