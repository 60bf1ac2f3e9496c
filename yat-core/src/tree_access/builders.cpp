#include "yat/core/tree_access/builders.hpp"

#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {
namespace {

NodeId create_and_append(const NodeId& parent, std::string_view kind, PropsRef props, std::shared_ptr<Layout> layout,
                         const LayoutParams& params, bool native_view, bool layout_boundary) {
    const ScopeKey owner = reactive::current_owner();
    const NodeId node = with_tree([&](TreeHost& tree) {
        return tree.create_node(kind, props, std::move(layout), params, native_view, layout_boundary, owner);
    });
    with_tree([&](TreeHost& tree) { tree.append_child(parent, node); });
    return node;
}

}  // namespace

NodeId append_layout_child(const NodeId& parent, std::shared_ptr<Layout> layout, const LayoutParams& params,
                           bool layout_boundary) {
    return create_and_append(parent, "yat.layout", PropsRef(), std::move(layout), params, false, layout_boundary);
}

NodeId append_child_with_handlers(const NodeId& parent, std::string_view kind, PropsRef props,
                                  std::shared_ptr<Layout> layout, const LayoutParams& params,
                                  bool layout_boundary) {
    return create_and_append(parent, kind, props, std::move(layout), params, true, layout_boundary);
}

NodeId append_native_child(const NodeId& parent, std::string_view kind, PropsRef props, const LayoutParams& params) {
    return create_and_append(parent, kind, props, std::make_shared<IntrinsicLayout>(), params, true, false);
}

}  // namespace yat::core
