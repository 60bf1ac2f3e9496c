/*
 * Turns an outline model into the set of operations a driver calls: questions about the data go to
 * the model, and work on row hosts goes to the tree. Binding a row reuses the content already in
 * the host's cell or builds and registers new content, then lays the cell out. The operations
 * share ownership of the model, so it lives as long as any of them.
 */
#include "yat/core/outline/outline_driver.hpp"

#include <utility>

#include "yat/base/panic.hpp"
#include "yat/core/tree_access/try_tree.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

// Releases the callbacks, and whatever they captured, in the order written here rather than in
// reverse order of member declaration.
OutlineModel::~OutlineModel() {
    child_count = nullptr;
    child_at = nullptr;
    has_children = nullptr;
    unselectable = nullptr;
    expanded = nullptr;
    build_row = nullptr;
    label = nullptr;
    row_for_key = nullptr;
    context_menu = nullptr;
    move_guard = nullptr;
    move_apply = nullptr;
}

namespace {

// The callable sits behind a shared pointer, so copies of an operation share one function and its
// captures.
template <class Signature, class F>
DriverOp<Signature> op(F&& body) {
    return std::make_shared<const std::function<Signature>>(std::forward<F>(body));
}

// The optional callbacks never go away from a configured model; a driver operation
// made for one that is missing is a broken model.
template <class Callback>
const Callback& present(const Callback& callback) {
    if (!callback) yat::panic("mapped from Some");
    return callback;
}

void bind_row(NodeId node, const OutlineModel& model, std::uint64_t key, std::uint64_t host) {
    auto bound = try_tree_bind_cell(node, host, host);
    // No cell node: the tree knows no outline here (it went, or was never
    // configured), so there is nothing to build into.
    if (!bound || bound->cell.is_none()) return;
    // A host being reused keeps its content and is only pointed at the new key; build_row runs for
    // a cell that has none yet.
    if (bound->content) {
        bound->content->rebind(key);
    } else {
        // Called outside with_tree, so building a row may itself use the tree.
        ListCell built = model.build_row(key, bound->cell);
        // Registration gets a content object even when the row supplied none.
        if (!built.content) built.content = std::make_shared<CellContent>();
        with_tree([&](TreeHost& tree) {
            tree.tree_register_cell(node, host, bound->cell, built.scope, std::move(built.content));
        });
    }
    // Lets go of the content before effects run, since they may release or replace this cell.
    bound.reset();
    // The row's content shows its row before the host is measured.
    reactive::drain_effects();
    with_tree([&](TreeHost& tree) { tree.tree_layout_cell(node, host); });
}

}  // namespace

OutlineDriver build_outline_config(NodeId node, std::shared_ptr<const OutlineModel> model) {
    using Key = std::uint64_t;
    using Parent = std::optional<std::uint64_t>;
    OutlineDriver d;
    d.child_count = op<Key(Parent)>([model](Parent parent) { return model->child_count(parent); });
    d.child_at = op<Parent(Parent, Key)>([model](Parent parent, Key index) { return model->child_at(parent, index); });
    d.has_children = op<std::uint32_t(Key)>([model](Key key) { return model->has_children(key); });
    d.unselectable = op<std::uint32_t(Key)>([model](Key key) { return model->unselectable(key); });
    d.expanded = op<std::uint32_t(Key)>([model](Key key) { return model->expanded(key); });
    d.bind_row = op<void(Key, Key)>([node, model](Key key, Key host) { bind_row(node, *model, key, host); });
    d.release_host = op<void(Key)>([node](Key host) { (void)try_tree_release_cell(node, host); });
    d.set_host_width = op<void(Key, double)>([node](Key host, double width) {
        (void)try_tree_set_cell_width(node, host, width);
    });
    d.set_host_size = op<void(Key, double, double)>([node](Key host, double width, double height) {
        (void)try_tree_set_cell_size(node, host, width, height);
    });
    // A host whose height the tree cannot give counts as 0.
    d.host_height = op<double(Key)>([node](Key host) { return try_tree_cell_height(node, host).value_or(0.0); });
    d.label = op<std::string(Key)>([model](Key key) { return model->label(key); });
    // Left unset when the model has no menu, so the driver can tell that from a menu with no
    // entries.
    if (model->context_menu)
        d.context_menu = op<std::vector<MenuEntry>(Key)>([model](Key key) { return present(model->context_menu)(key); });
    // Guard and apply are offered together or not at all. Whether the model is movable is asked
    // once, here; a callback missing at call time panics.
    if (model->movable()) {
        d.move_guard = op<bool(const OutlineMoveRequest&)>(
            [model](const OutlineMoveRequest& request) { return present(model->move_guard)(request); });
        d.move_apply = op<bool(const OutlineMoveRequest&)>(
            [model](const OutlineMoveRequest& request) { return present(model->move_apply)(request); });
    }
    return d;
}

}  // namespace yat::core
