// A navigation container's content page in its two forms, and a page's content
// body in its two forms.
//
// A container hands its page pieces a `NavPage`: its navigation context, the
// page's title, content and toolbars. As a pane (`NavPagePane`) the content is
// built in place, filling both axes, inside a toolbar scope of placement 2 on the
// innermost scope's node, with the context pushed, so that a navigation piece
// inside joins the container. As a page stack (`NavPageStack`) it is a page stack
// with nothing pushed: inside a container it joins the container's node; on its
// own it makes a "yat.nav" node with the content as its root page, the toolbars
// on that page, and native routes and back on the node.
//
//     auto pane = std::make_unique<NavPagePane>(NavPage{context, title, content});
//
// A page's body binds one value of the page: `nav_page_row_content` lays its three
// parts out in a row, `nav_page_region_content` builds a child region. Once built, either hands its node a `NavContentSetter` of the value and
// flushes; what the value means is the page's.
//
// The one trap: the setter writes the signal whenever the node calls it; a signal
// disposed by then is the runtime's failure for a disposed signal. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "yat/core/nav/nav_types.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/props.hpp"
#include "yat/pieces/nav/nav_item.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/pieces/toolbar/toolbar_items.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {

struct NavPage {
    std::optional<NavContext> context{};  // the container's; none: whatever is current at the build
    TextSource title = std::string();     // the stack form's root page
    NavContent content{};                 // none: an empty page
    std::vector<ToolbarItems> toolbars{};  // the stack form's, on its root page
    std::optional<core::NavHost> host{};   // the pane's route host, for as long as its build owner lives
};

class NavPagePane final : public core::Piece {
public:
    explicit NavPagePane(NavPage page) : page_(std::move(page)) {}
    NodeId build(const NodeId& parent) override;  // the content's node

private:
    NavPage page_;
};

class NavPageStack final : public core::Piece {
public:
    explicit NavPageStack(NavPage page) : page_(std::move(page)) {}
    // The "yat.nav" node; inside a container, the content's node.
    NodeId build(const NodeId& parent) override;

private:
    NavPage page_;
};

// ---- Content bodies -----------------------------------------------------------------------

// What a content node is handed once built: writes the page's value.
template <class T>
struct NavContentSetter {
    std::shared_ptr<const std::function<void(T)>> set;
};

// A row of three parts over the page's value and what follows it; the hooks get
// the row's node (on built) and the outermost node (after build).
template <class T, class Rest = std::monostate>
struct NavRowContent {
    reactive::Signal<T> binding;
    Rest rest{};
    std::function<core::BoxedPiece(reactive::Signal<T>)> leading;
    std::function<core::BoxedPiece(reactive::Signal<T>)> middle;
    std::function<core::BoxedPiece(reactive::Signal<T>, const Rest&)> trailing;
    std::function<void(NodeId, reactive::Signal<T>)> on_built;
    std::function<void(NodeId, reactive::Signal<T>, const Rest&)> after_build;
};

// A child region over the page's value holding what `region` builds.
template <class T>
struct NavRegionContent {
    reactive::Signal<T> binding;
    std::function<core::BoxedPiece()> region;
};

namespace detail {

NodeId build_nav_row_body(std::vector<core::BoxedPiece> parts, core::OnBuilt on_built, core::AfterBuild after_build,
                          const NodeId& parent);
NodeId build_nav_region_body(std::function<core::BoxedPiece()> region, const NodeId& parent);
void hand_content_setter(NodeId node, core::BoxedProps setter);

template <class T>
core::BoxedProps content_setter_props(reactive::Signal<T> binding) {
    return core::BoxedProps::make(NavContentSetter<T>{std::make_shared<const std::function<void(T)>>(
        [binding](T value) { binding.set(std::move(value)); })});
}

}  // namespace detail

template <class T, class Rest>
NodeId nav_page_row_content(NavRowContent<T, Rest> content, const NodeId& parent) {
    const reactive::Signal<T> binding = content.binding;
    auto rest = std::make_shared<const Rest>(std::move(content.rest));
    std::vector<core::BoxedPiece> parts;
    parts.push_back(content.leading ? content.leading(binding) : nullptr);
    parts.push_back(content.middle ? content.middle(binding) : nullptr);
    parts.push_back(content.trailing ? content.trailing(binding, *rest) : nullptr);
    core::OnBuilt on_built;
    if (content.on_built) on_built = [hook = std::move(content.on_built), binding](NodeId node) { hook(node, binding); };
    core::AfterBuild after_build;
    if (content.after_build)
        after_build = [hook = std::move(content.after_build), binding, rest](NodeId node) { hook(node, binding, *rest); };
    const NodeId node = detail::build_nav_row_body(std::move(parts), std::move(on_built), std::move(after_build), parent);
    detail::hand_content_setter(node, detail::content_setter_props(binding));
    return node;
}

template <class T>
NodeId nav_page_region_content(NavRegionContent<T> content, const NodeId& parent) {
    const NodeId node = detail::build_nav_region_body(std::move(content.region), parent);
    detail::hand_content_setter(node, detail::content_setter_props(content.binding));
    return node;
}

}  // namespace yat::pieces
