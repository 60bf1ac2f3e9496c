/*
 * Builds the content of navigation pages while a toolbar scope for the page is open. Each builder
 * creates the scope guard as a local before the content is built, so the scope lasts until the
 * build returns. Section content is made to fill both axes, while selected rows and stacked pages
 * are built as given.
 */
#include "yat/pieces/nav/nav_page_builds.hpp"

#include <memory>
#include <type_traits>

#include "yat/core/layout/split_view_layout.hpp"
#include "yat/core/piece/modifiers.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/windows/windows.hpp"

namespace yat::pieces {

// The split view's layout reads the very cell its pages report their sizes into.
static_assert(std::is_same_v<PageSizes, core::SharedCell<core::PaneSizes>>);

namespace {

core::BoxedPiece filling_both_axes(core::BoxedPiece content) {
    core::Wrapper flex = core::modifier::flex(core::FlexAxis::both);
    return flex(std::move(content));
}

}  // namespace

NodeId nav_section_page_content(NodeId page, core::ToolbarPredicate check,
                                const std::function<core::BoxedPiece()>& content) {
    core::ToolbarScopeGuard scope(page, core::current_window(), std::move(check), 2);
    // content() is called only after the scope is open, so the making of the piece falls inside it
    // too; builders that take a finished BoxedPiece cover just its building.
    return core::build_boxed_piece(filling_both_axes(content()), page);
}

NodeId nav_standalone_section_content(NodeId page, NodeId parent, core::ToolbarPredicate check,
                                      const NavContent& content) {
    core::ToolbarScopeGuard scope(page, core::current_window(), std::move(check), 2);
    // The toolbar scope belongs to page, but the nodes are added under parent.
    return core::build_boxed_piece(filling_both_axes((*content)()), parent);
}

void nav_pushed_section_content(NodeId page, core::BoxedPiece content) {
    core::ToolbarScopeGuard scope(page, core::current_window(), nullptr, 3);
    core::build_boxed_piece(filling_both_axes(std::move(content)), page);
}

void nav_selected_row_content(NodeId page, core::ToolbarPredicate check, core::BoxedPiece content) {
    core::ToolbarScopeGuard scope(page, core::current_window(), std::move(check), 3);
    core::build_boxed_piece(std::move(content), page);
}

void nav_stacked_page_content(NodeId page, reactive::Signal<std::uint64_t> depth, std::uint64_t page_depth,
                              core::BoxedPiece content) {
    // The enclosing check has to be fetched before the page's own scope guard is created in the
    // overload called here.
    nav_stacked_page_content(page, core::toolbar_scope_visible_when(), depth, page_depth, std::move(content));
}

// Passes only while the enclosing check passes and the stack's depth equals page_depth. At depth 2
// the page made for 2 passes and the one below it, made for 1, does not.
core::ToolbarPredicate nav_stacked_page_check(core::ToolbarPredicate enclosing, reactive::Signal<std::uint64_t> depth,
                                              std::uint64_t page_depth) {
    return std::make_shared<const std::function<bool()>>([enclosing, depth, page_depth] {
        // A null enclosing check counts as passing. If it fails, the depth is not read at all.
        if (enclosing && !(*enclosing)()) return false;
        // A stack that is gone shows none of its pages.
        return depth.try_get() == std::optional<std::uint64_t>(page_depth);
    });
}

void nav_stacked_page_content(NodeId page, core::ToolbarPredicate enclosing, reactive::Signal<std::uint64_t> depth,
                              std::uint64_t page_depth, core::BoxedPiece content) {
    core::ToolbarScopeGuard scope(page, core::current_window(), nav_stacked_page_check(std::move(enclosing), depth, page_depth), 3);
    core::build_boxed_piece(std::move(content), page);
}

}  // namespace yat::pieces
