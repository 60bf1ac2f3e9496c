// The selection state of a navigation split view: which row is selected, which
// pages are open, and how a change of display mode rearranges them.
//
// `select_row` is the one way a selection reaches the pages: the split view's
// selection effect, its rows effect and `nav_apply_presentation` call it with a
// row key ("" for none). In display modes 0 (split) and 1 (stacked) one page is
// open at a time and replaced on every selection; in modes 2 and 3 (tabs) every
// row keeps its page and a selection shows it. A gated row (one the `gate`
// predicate answers true for, every row without one) shows the gate first in the
// stacked mode while the content column is only partly supported, and opens its
// page only while `unlock` reads true. The split node hears every change as a
// `core::NavPageUpdate`; the sidebar menu hears the selected row.
//
//     select_row(*state, "inbox");   // builds the page of "inbox" in its own scope
//     nav_apply_presentation(presentation, 2);   // one page per row, in row order
//
// The one trap: cells are borrowed only for a read or a write, never across the
// content builders, the predicates, the bindings or a tree call; calling
// `select_row` from inside a page's content build is the standard borrow failure.
// UI thread only, untracked (callers suspend tracking).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/pieces/nav/nav_item.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::core {
struct SizeClass;
}

namespace yat::pieces {

// A shared question about a row key.
using NavKeyPredicate = std::shared_ptr<const std::function<bool(const std::string& key)>>;

// One open page: its row, the scope that owns everything built for it, its
// node, and the scope of the binding that keeps its title that row's.
struct NavPageRecord {
    std::string row_id;
    ScopeKey scope;
    NodeId node;
    ScopeKey title_scope{};
};

// Whether the rows of two keys are served by one page, which a selection moving
// between them keeps; none: every row has a page of its own.
using NavSharedPage = std::shared_ptr<const std::function<bool(const std::string& a, const std::string& b)>>;

struct NavSelection {
    std::optional<TextSource> gate_title;  // the page title of gated rows
    core::SharedCell<std::optional<std::string>> selected = core::make_shared_cell(std::optional<std::string>());
    core::SharedCell<std::uint8_t> mode = core::make_shared_cell<std::uint8_t>(0);
    core::SharedCell<std::vector<NavPageRecord>> pages = core::make_shared_cell(std::vector<NavPageRecord>());
    NodeId split_node;
    // Back handlers (the last answers back), page sizes by page node (the open
    // pages), the split flag and back count of the split node.
    NavContext context;
    core::SharedCell<bool> gate_shown = core::make_shared_cell(false);
    core::SharedCell<NodeId> list_node = core::make_shared_cell(NodeId::none());  // the sidebar menu, once built
    core::SharedCell<std::vector<std::string>> row_ids = core::make_shared_cell(std::vector<std::string>());
    core::SharedCell<std::vector<std::string>> row_titles = core::make_shared_cell(std::vector<std::string>());
    std::function<void(const std::string& key)> on_select;  // each selection that finds its row
    reactive::BindingCell<std::string> selection;           // "" = none
    SharedNavRows rows;
    ScopeKey owner;  // page scopes are created under it
    std::optional<reactive::BindingCell<bool>> unlock;
    NavKeyPredicate gate;  // none: every row is gated
    NavFallback content;   // builds a row's page in place of the row's own builder
    NavSharedPage shared_page;
    bool gate_enabled = false;     // the content column is in use and only partly supported
    bool gate_configured = false;  // the content column is in use
};
using SharedNavSelection = std::shared_ptr<NavSelection>;

// Selects the row with key `id` ("" clears the selection).
void select_row(const NavSelection& state, const std::string& id);

// The back actions a page leaves: clear the selection, or lock the gate again.
NavBackHandler nav_clear_selection_action(reactive::BindingCell<std::string> selection);
NavBackHandler nav_lock_action(reactive::BindingCell<bool> unlock);

// ---- Display mode -------------------------------------------------------------------------

// What the backend answers for the navigation capabilities.
struct NavCapabilities {
    core::SupportLevel split = core::SupportLevel::Unsupported;
    core::SupportLevel tabs = core::SupportLevel::Unsupported;
    core::SupportLevel tabs_adaptive = core::SupportLevel::Unsupported;
    core::SupportLevel represent = core::SupportLevel::Unsupported;
    core::SupportLevel content_list = core::SupportLevel::Unsupported;
    static NavCapabilities ask();  // of the installed backend
};

// The mode the window's size class asks for (none: no class yet), before the
// backend's own re-presentation is taken into account. `policy` 0 adaptive tabs,
// 1 tabs, 2 split (a 0 without tabs counts as 2); `override_mode` 255 automatic.
std::uint8_t nav_computed_mode(const NavCapabilities& caps, std::uint8_t policy, std::uint8_t override_mode,
                               std::optional<core::SizeClass> size_class);

struct NavModeDecision {
    std::uint8_t style = 0;  // what the node starts in
    std::uint8_t mode = 0;   // what the layout, the pages and the effects see
    bool forced = false;     // the mode does not follow the window
};
NavModeDecision nav_decide_mode(const NavCapabilities& caps, std::uint8_t policy, std::uint8_t override_mode,
                                std::optional<core::SizeClass> size_class);

// What a change of display mode works on.
struct NavPresentation {
    SharedNavSelection selection;
    reactive::Signal<std::uint8_t> mode_signal;
};

// Applies a new display mode: records it, keeps only the selected page when
// leaving the tabs, opens one page per row when entering them, selects the first
// row when none is, and puts the gate back as the new mode wants it.
void nav_apply_presentation(const NavPresentation& presentation, std::uint8_t mode);

}  // namespace yat::pieces
