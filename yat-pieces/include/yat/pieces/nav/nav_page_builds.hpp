// Building a navigation page's content with its context pushed.
//
// A navigation piece builds each page's content inside `with_nav_context` (or
// `with_nav_gate`, which also hands nested route hosts a condition to inherit),
// and inside a toolbar scope on the page node, so that what the content
// contributes to the toolbar is shown only while the page is. Every push here is
// a frame that also pops when the build fails and unwinds: a contained failure
// in one page never leaves its context, gate or scope to the builds after it.
//
//     with_nav_gate(selected_is_row, context, [&] { nav_selected_row_content(page, check, std::move(piece)); });
//
// The one trap: the content is built with the stacks pushed, not borrowed, so a
// nested navigation piece pushes its own; reading them from a gate is fine, but
// pushing from inside one is the standard borrow failure. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "yat/core/piece/piece.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/pieces/nav/nav_item.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {

// Runs `build` with `context` (none: a build without an enclosing node) pushed.
template <class F>
decltype(auto) with_nav_context(std::optional<NavContext> context, F&& build) {
    NavContextFrame frame(std::move(context));
    return std::forward<F>(build)();
}

// Runs `build` with `gate` and `context` pushed.
template <class F>
decltype(auto) with_nav_gate(NavGate gate, std::optional<NavContext> context, F&& build) {
    NavGateFrame frame(std::move(gate));
    return with_nav_context(std::move(context), std::forward<F>(build));
}

// ---- Page contents (each in a toolbar scope on `page`, owned by the current window) ----

// A section page nested in a container: the content fills both axes; placement 2.
NodeId nav_section_page_content(NodeId page, core::ToolbarPredicate check,
                                const std::function<core::BoxedPiece()>& content);
// The same with the content mounted under `parent`, the scope still on `page`.
NodeId nav_standalone_section_content(NodeId page, NodeId parent, core::ToolbarPredicate check,
                                      const NavContent& content);
// A section page pushed on a stack: fills both axes; placement 3, no check.
void nav_pushed_section_content(NodeId page, core::BoxedPiece content);
// The page of a selected row, built as it is; placement 3.
void nav_selected_row_content(NodeId page, core::ToolbarPredicate check, core::BoxedPiece content);
// A page of a page stack at `page_depth`: its scope is active while the enclosing
// scope's is (when there is one) and the stack's `depth` reads `page_depth`.
void nav_stacked_page_content(NodeId page, reactive::Signal<std::uint64_t> depth, std::uint64_t page_depth,
                              core::BoxedPiece content);
// The activity check of a stacked page: the enclosing check holds (when there is
// one) and `depth` reads `page_depth`.
core::ToolbarPredicate nav_stacked_page_check(core::ToolbarPredicate enclosing, reactive::Signal<std::uint64_t> depth,
                                              std::uint64_t page_depth);
// The same, with the enclosing scope's check given (a stack pushing pages after
// its build, outside the scope it was built in).
void nav_stacked_page_content(NodeId page, core::ToolbarPredicate enclosing, reactive::Signal<std::uint64_t> depth,
                              std::uint64_t page_depth, core::BoxedPiece content);

}  // namespace yat::pieces
