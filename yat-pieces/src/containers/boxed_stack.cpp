/*
 * Builds plain containers with a stack or inset layout, and turns row content into mounts for a
 * list. Stacks go through `Container::build`, which appends the node first because the children
 * need it as their parent; the inset container does the same with one child. Row content runs in a
 * child scope of its own, which the returned `RowMount` carries.
 */
#include "yat/pieces/containers/boxed_stack.hpp"

#include <cmath>
#include <utility>

#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

namespace {

NodeId append_container_node(const NodeId& parent, std::shared_ptr<core::Layout> layout) {
    const core::ContainerProps plain;
    return core::append_child_with_handlers(parent, "yat.container", core::PropsRef::of(plain), std::move(layout),
                                            core::LayoutParams{}, false);
}

// The content is both created and built with the new scope as owner, so its signals and effects
// belong to the row and not to whoever mounts it. The empty callback is one shared static, so rows
// don't allocate their own.
RowMount build_row(const RowContent& content, const NodeId& parent) {
    const ScopeKey scope = reactive::create_child_scope();
    reactive::with_owner(scope, [&] { core::build_boxed_piece((*content)(), parent); });
    static const auto nothing = std::make_shared<const std::function<void()>>([] {});
    return RowMount{scope, nothing};
}

}  // namespace

NodeId Container::build(Container props, const NodeId& parent) {
    const NodeId node =
        append_container_node(parent, std::make_shared<core::StackLayout>(props.spacing, props.alignment, props.axis));
    core::build_children(node, std::move(props.children));
    return node;
}

NodeId BoxedStack::build(const NodeId& parent) {
    return Container::build(Container{std::move(children), spacing, alignment, axis}, parent);
}

NodeId InsetContainer::build(const NodeId& parent) {
    const NodeId node = append_container_node(parent, std::make_shared<InsetLayout>(std::move(value), factor));
    core::build_boxed_piece(std::move(child), node);
    return node;
}

core::Size InsetLayout::measure(core::LayoutChildren& cx, std::span<const NodeId> children,
                                core::Proposal proposal) const {
    const double strip = inset();
    if (children.empty()) return core::Size{strip, 0.0};
    core::Proposal inner = proposal;
    // The strip comes off the offered width and is added back to the child's answer: with a strip
    // of 20 and an offer of 100, the child is offered 80, and if it takes 50 the result is 70. An
    // offer narrower than the strip becomes 0, and an absent width stays absent.
    if (inner.width) inner.width = std::fmax(*inner.width - strip, 0.0);
    const core::Size child = cx.measure_child(children.front(), inner);
    return core::Size{strip + child.width, child.height};
}

void InsetLayout::place(core::LayoutChildren& cx, std::span<const NodeId> children, core::Rect rect) const {
    if (children.empty()) return;
    // In a rect narrower than the strip, the strip shrinks to the rect, so the child gets zero
    // width instead of a negative one.
    const double strip = std::fmin(inset(), rect.width);
    const double width = rect.width - strip;
    cx.measure_child(children.front(), core::Proposal{width, rect.height});
    cx.place_child(children.front(), core::Rect{strip, 0.0, width, rect.height});
}

RowBuilder row_content_builder(RowContent content) {
    return [content = std::move(content)](const NodeId& parent) { return build_row(content, parent); };
}

std::move_only_function<RowMount(const NodeId& parent)> row_content_builder_once(RowContent content) {
    return [content = std::move(content)](const NodeId& parent) mutable {
        RowMount mount = build_row(content, parent);
        // Releases this builder's hold on the content once it is mounted, so the builder must be
        // called at most once.
        content.reset();
        return mount;
    };
}

}  // namespace yat::pieces
