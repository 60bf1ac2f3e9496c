/*
 * Turns a page into tree nodes, either as a plain section pane or as the root of a page stack that
 * never pushes, and adds small helpers for row and region bodies. Both page builds first wrap the
 * content so that it is made under the window of the page's build, then build within the page's
 * own navigation context when it has one. Each build moves the page's fields out and resets it, so
 * a second build of the same object would find an empty page.
 */
#include "yat/pieces/nav/nav_pages.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "yat/core/piece/descriptor.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/pieces/nav/bound_page.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"
#include "yat/pieces/nav/nav_stack.hpp"
#include "yat/pieces/structure/child_region.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

namespace {

// The content, made with the window current at the page's build marked as the one
// being built, wherever it is called from later.
NavContent nav_page_in_window(NavContent content) {
    // The window is read here, during the page's build, and not inside the closure, which may run
    // while another window is current. A null content still gives a callable, one that returns the
    // empty piece, so both builds use the result without a null check.
    return std::make_shared<const std::function<core::BoxedPiece()>>(
        [content = std::move(content), window = core::current_window()]() -> core::BoxedPiece {
            core::BuildingWindow building(window);
            return content ? (*content)() : empty_piece();
        });
}

// The routes of a page stack that never pushes: its path stays empty.
class NavRootOnlyRoutes final : public detail::StackRoutes {
public:
    std::vector<detail::AnyRoute> path(bool) const override { return {}; }
    void set_path(const std::vector<detail::AnyRoute>&) const override {}
    // Parsing nothing makes the host's push_segment return false, so a segment from outside cannot
    // extend the path.
    std::optional<detail::AnyRoute> parse(std::string_view) const override { return std::nullopt; }
    std::string segment(const detail::AnyRoute&) const override { return std::string(); }
    std::string title(const detail::AnyRoute&) const override { return std::string(); }
    bool equal(const detail::AnyRoute&, const detail::AnyRoute&) const override { return true; }
    core::BoxedPiece destination(const detail::AnyRoute&) const override { return nullptr; }
    // The stack asks with null for its own root page, so that page is created with the flag off.
    bool page_flag(const detail::AnyRoute*) const override { return false; }
};

// A given context becomes the current one for the build, which makes build_nav_stack nest inside
// it. Without one the build sees whatever context already surrounds it.
template <class F>
decltype(auto) nav_page_build_in(const std::optional<NavContext>& context, F&& build) {
    if (!context) return std::forward<F>(build)();
    return with_nav_context(*context, std::forward<F>(build));
}

}  // namespace

NodeId NavPagePane::build(const NodeId& parent) {
    const NavContent content = nav_page_in_window(std::move(page_.content));
    // The pane's toolbars show only while the page around it is active.
    const NodeId scope_node = core::toolbar_scope_host().node;
    const core::ToolbarPredicate check = core::toolbar_scope_visible_when();
    const NodeId node = nav_page_build_in(page_.context, [&] {
        return nav_standalone_section_content(scope_node, parent, check, content);
    });
    if (page_.host) register_page_host(reactive::current_owner(), std::move(*page_.host));
    // The content and host were moved from; the fresh page also drops what is left, such as the
    // context handle.
    page_ = NavPage{};
    return node;
}

NodeId NavPageStack::build(const NodeId& parent) {
    // The content runs at once, before the page's context is entered; only the building of the
    // finished piece into nodes happens inside the stack's navigation.
    core::BoxedPiece root = (*nav_page_in_window(std::move(page_.content)))();
    // No state key and no back handler: nothing is saved or restored, and back steps are not
    // intercepted.
    detail::NavStackParts parts{std::move(page_.toolbars), std::move(page_.title), std::nullopt, std::move(root),
                                nullptr};
    const NodeId node = nav_page_build_in(page_.context, [&] {
        return detail::build_nav_stack(parent, std::move(parts), std::make_shared<const NavRootOnlyRoutes>());
    });
    page_ = NavPage{};
    return node;
}

namespace detail {

NodeId build_nav_row_body(std::vector<core::BoxedPiece> parts, core::OnBuilt on_built, core::AfterBuild after_build,
                          const NodeId& parent) {
    auto row = std::make_unique<BoxedStack>();
    row->axis = core::StackAxis::horizontal;
    // A null part becomes an empty piece, so the parts after it keep their index in the row.
    for (core::BoxedPiece& part : parts) row->children.push_back(part ? std::move(part) : empty_piece());
    auto descriptor = core::PieceDescriptor(core::BoxedPiece(std::move(row))).push_flex(core::FlexAxis::both);
    if (on_built) descriptor = std::move(descriptor).push_on_built(std::move(on_built));
    if (after_build) descriptor = std::move(descriptor).push_after_build(std::move(after_build));
    return core::build_decorated(std::move(descriptor), parent);
}

NodeId build_nav_region_body(std::function<core::BoxedPiece()> region, const NodeId& parent) {
    // A null region function yields the empty piece, and the condition below is constantly true,
    // so no state can close the region.
    auto content = std::make_shared<const std::function<core::BoxedPiece()>>(
        [region = std::move(region)]() -> core::BoxedPiece { return region ? region() : empty_piece(); });
    core::BoxedPiece piece = std::make_unique<ChildRegion>(
        std::make_shared<const std::function<bool()>>([] { return true; }), std::move(content));
    return core::build_decorated(core::PieceDescriptor(std::move(piece)).push_flex(core::FlexAxis::both), parent);
}

void hand_content_setter(NodeId node, core::BoxedProps setter) {
    core::with_tree([&](core::TreeHost& tree) { tree.update_props(node, std::move(setter), false); });
}

}  // namespace detail

}  // namespace yat::pieces
