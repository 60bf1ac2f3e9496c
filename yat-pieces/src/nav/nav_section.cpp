/*
 * Builds a section as a page of the navigation around it or, where there is none, as the root of a
 * page stack made for it. The second way makes the section piece again as the stack's content;
 * that build runs inside the new stack's context and so takes the first way, which ends the
 * recursion.
 */
#include "yat/pieces/nav/nav_section.hpp"

#include <functional>
#include <memory>
#include <utility>

#include "yat/core/toolbar/toolbar.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/pieces/nav/bound_page.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"
#include "yat/pieces/nav/nav_pages.hpp"

namespace yat::pieces {

namespace {

class NavSectionPiece final : public core::Piece {
public:
    explicit NavSectionPiece(NavSection section) : section_(std::move(section)) {}

    NodeId build(const NodeId& parent) override {
        // A context stored in the section wins over the one current on this thread.
        std::optional<NavContext> context = section_.context ? section_.context : current_nav_context();
        if (!context) return build_in_own_navigation(parent);
        const core::ToolbarPredicate check = core::toolbar_scope_visible_when();
        const NodeId node = with_nav_context(*context, [&] {
            return nav_section_page_content(parent, check, [this]() -> core::BoxedPiece {
                return section_.content ? (*section_.content)() : empty_piece();
            });
        });
        // Runs after the page's own content exists, on the same context the content was built in.
        pushed_section_page_setup(section_, *context);
        return node;
    }

private:
    // A page stack of its own whose root is this section, nested in the stack's
    // navigation: the pushed page then goes onto the stack's node.
    NodeId build_in_own_navigation(const NodeId& parent) {
        NavPage page;
        page.title = section_.title ? *section_.title : TextSource(section_.label);
        // The closure holds its own copy of the section, so the piece it makes does not refer back
        // to this one.
        page.content = std::make_shared<const std::function<core::BoxedPiece()>>(
            [section = section_] { return nav_section_piece(section); });
        return NavPageStack(std::move(page)).build(parent);
    }

    NavSection section_;
};

}  // namespace

core::BoxedPiece nav_section_piece(const NavSection& section) { return std::make_unique<NavSectionPiece>(section); }

// Each call copies the held section into a new piece, so the builder can be called repeatedly.
NavContent section_page_builder(NavSection section) {
    return std::make_shared<const std::function<core::BoxedPiece()>>(
        [section = std::move(section)] { return nav_section_piece(section); });
}

}  // namespace yat::pieces
