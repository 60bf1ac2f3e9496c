// A page pushed on a navigation node while a flag holds: the single-column nav
// piece's presented page and a section's own pushed page are this one thing.
//
// `bind_nav_page` creates, in the current owner: an effect that pushes the page
// when the flag turns true (its node, its back handler, its content built in a
// scope of its own with the context pushed, then `Push`) and withdraws it when
// the flag turns false; a title effect for the navigation node; a route host
// whose empty segment and back step close the page; and the clean-up that takes
// a still-open page down with the owner. Closing writes false through `close`;
// the back handler is told whether the native view already removed the page,
// and then no second `Pop` is sent.
//
//     BoundPage page = bind_nav_page(std::move(options));  // page.close_action goes to the back handlers
//
// The one trap: `is_open` and `nav_title` are read tracked by the effects, so
// they must read the flag itself, not a copy. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "yat/base/guarded.hpp"
#include "yat/core/nav/nav_types.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/nav/nav_item.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

struct NavSection;

struct BoundPageOptions {
    NavContext context;
    std::function<bool()> is_open{};             // tracked
    std::function<void()> close{};               // writes false
    std::function<std::string()> page_title{};   // read when the page is pushed
    std::function<bool()> page_flag{};
    // Builds the page's content under the page node, in the page's scope with the
    // context pushed.
    std::function<void(NodeId page)> build_content{};
    // The navigation node's title for the current state (tracked); none: no
    // title effect.
    std::function<std::string()> nav_title{};
};

struct BoundPage {
    // Appended to the context's back handlers while the page is pushed.
    NavBackHandler close_action;
    // Pages the native view removed by itself whose `Pop` is still to be skipped.
    std::shared_ptr<Guarded<std::uint64_t>> pending_native_pops;
};

BoundPage bind_nav_page(BoundPageOptions options);

// Registers a page piece's route host, completed with the priority provided around
// `owner`, the gates and the nesting depth of the build now; unregistered when
// `owner` ends.
void register_page_host(ScopeKey owner, core::NavHost host);

// ---- The two callers ----------------------------------------------------------------------

// The single-column nav piece: its page is presented while `presented` reads
// true; the content and the page flag are the rows' under `key`.
struct NavPieceDescription {
    std::optional<std::string> key;
    std::optional<std::string> route;
    std::optional<TextSource> title;
    std::optional<TextSource> second_title;
    reactive::BindingCell<bool> presented;
    SharedNavRows rows;
};
// Sets the piece up on its "yat.nav" node (the context's); answers the count of
// pages the native view already removed.
std::shared_ptr<Guarded<std::uint64_t>> nav_piece_setup(const NavPieceDescription& piece, const NavContext& context);

// A section page's own page, open while the section's `open` is true: registered
// in its `rows` under its `id`, titled `page_title` (else `label`); the
// navigation title is `page_title` while it is open, else `title`, else `label`.
void pushed_section_page_setup(const NavSection& section, const NavContext& context);

}  // namespace yat::pieces
