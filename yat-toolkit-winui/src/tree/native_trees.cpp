/*
 * Fills the shim's tree controls from an outline driver and keeps one record per tree, found by
 * its handle. Configuring a tree, a command or a refresh callback posts work to the main poster;
 * when it runs, it may first rebuild the node list from the driver, then binds a host to each
 * realised row. Toggles and selections made in the control travel the other way, as native events
 * for the tree's node. The records are shared state behind a guard, released before the driver or
 * the shim is called. A tree must be registered before it is configured, and shows nothing until
 * it has a driver.
 */
#include "yat/winui/tree/native_trees.hpp"

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/outline/outline_driver.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/state/posters.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace {

using core::NativeHandle;
namespace ev = core::ev;

struct NativeTreeState {
    std::vector<std::uint64_t> selected;
    // Row key to host element. Entries stay when a row is released or drops out of the outline;
    // they go with the whole record.
    std::unordered_map<std::uint64_t, NativeHandle> hosts;
    // In the order the last rebuild added them.
    std::vector<std::uint64_t> added;
    // The node the tree was created for. Handles are pointer values and can come round again for
    // another tree, so posted work compares this too before it touches a record.
    std::uint64_t node = 0;
    std::shared_ptr<core::OutlineDriver> driver;
    bool refresh_pending = false;
};

struct NativeTrees {
    Guarded<std::unordered_map<NativeHandle, NativeTreeState>> trees;
};

Guarded<std::unordered_map<NativeHandle, NativeTreeState>>& native_trees() {
    return ThreadRecord<NativeTrees>::get().trees;
}

void* shim_tree(NativeHandle tree) { return reinterpret_cast<void*>(tree); }

// Each operation may be missing: a missing one is never called and answers nothing.
template <class Op, class... A>
auto call_op(const Op& op, A&&... args) {
    using R = decltype((*op)(std::forward<A>(args)...));
    // Both the holder and the callable inside it may be empty. The value-initialised answer ends
    // work quietly: a missing child_count gives 0, so the walk adds no rows.
    if (!op || !*op) {
        if constexpr (!std::is_void_v<R>) return R{};
        else return;
    }
    return (*op)(std::forward<A>(args)...);
}

// One level of the walk: whose children are visited, the next index and the count taken when the
// level was opened. No parent means the roots.
struct WalkFrame {
    std::optional<std::uint64_t> parent;
    std::uint64_t index = 0;
    std::uint64_t count = 0;
};

// Depth first from the roots, children in index order, each subtree before the
// next sibling. A key met again (a repeat or a cycle) is skipped with its
// subtree. The stack is explicit: an outline may be deeper than the call stack.
std::vector<std::uint64_t> add_tree_children(NativeHandle tree, const core::OutlineDriver& driver) {
    std::vector<std::uint64_t> added;
    std::unordered_set<std::uint64_t> seen;
    std::vector<WalkFrame> stack{{std::nullopt, 0, call_op(driver.child_count, std::nullopt)}};
    while (!stack.empty()) {
        WalkFrame& top = stack.back();
        if (top.index >= top.count) {
            stack.pop_back();
            continue;
        }
        const std::optional<std::uint64_t> parent = top.parent;
        // The index moves on before the push below, which may reallocate the stack and leave top
        // dangling. With roots 1 and 3, and 2 under 1, the frames yield 1, 2, 3.
        const std::optional<std::uint64_t> key = call_op(driver.child_at, parent, top.index++);
        // A stale index answers none: the row is gone since the count was taken.
        if (!key || !seen.insert(*key).second) continue;
        added.push_back(*key);
        const std::string label = call_op(driver.label, *key);
        // Zero can be a real key, so the flag after the parent tells a root (0, 0) from a child of
        // row 0 (0, 1).
        yat_xaml_tree_add_node(shim_tree(tree), *key, parent.value_or(0), parent ? 1 : 0, label.c_str(),
                               call_op(driver.has_children, *key) != 0 ? 1 : 0,
                               call_op(driver.unselectable, *key) != 0 ? 1 : 0,
                               call_op(driver.expanded, *key) != 0 ? 1 : 0);
        stack.push_back({*key, 0, call_op(driver.child_count, std::optional<std::uint64_t>(*key))});
    }
    return added;
}

void rebuild_native_tree(NativeHandle tree, std::uint64_t node, const core::OutlineDriver& driver) {
    yat_xaml_tree_clear(shim_tree(tree));
    std::vector<std::uint64_t> added = add_tree_children(tree, driver);
    std::vector<NativeHandle> gone;
    std::vector<std::uint64_t> selected;
    {
        // The driver ran without the guard, so the record is looked up afresh: the tree may have
        // been forgotten or registered for another node meanwhile.
        auto trees = native_trees().write();
        auto record = trees->find(tree);
        if (record == trees->end() || record->second.node != node) return;
        // Built before added is moved into the record below. With hosts for 1, 2 and 3 and a walk
        // that added 1 and 3, only the host of 2 is released.
        const std::unordered_set<std::uint64_t> kept(added.begin(), added.end());
        for (const auto& [key, host] : record->second.hosts)
            if (!kept.contains(key)) gone.push_back(host);
        record->second.added = std::move(added);
        selected = record->second.selected;
    }
    // A node that comes back later finds its recorded host again.
    for (NativeHandle host : gone) call_op(driver.release_host, host);
    yat_xaml_tree_end_update(shim_tree(tree));
    yat_xaml_tree_set_selection(shim_tree(tree), selected.data(), static_cast<std::int32_t>(selected.size()));
}

std::optional<NativeHandle> recorded_host(NativeHandle tree, std::uint64_t key) {
    auto trees = native_trees().read();
    auto record = trees->find(tree);
    if (record == trees->end()) return std::nullopt;
    auto host = record->second.hosts.find(key);
    return host == record->second.hosts.end() ? std::nullopt : std::optional(host->second);
}

void refresh_native_tree(NativeHandle tree, std::uint64_t node, bool rebuild) {
    std::shared_ptr<core::OutlineDriver> driver;
    {
        auto trees = native_trees().write();
        auto record = trees->find(tree);
        if (record == trees->end() || record->second.node != node) return;
        // Cleared before any row is bound, so a request arriving during this pass posts another
        // one instead of being lost.
        record->second.refresh_pending = false;
        // The shared copy keeps the driver alive through this pass even if the tree is configured
        // anew or forgotten.
        driver = record->second.driver;
    }
    if (!driver) return;
    if (rebuild) rebuild_native_tree(tree, node, *driver);
    // Read after the rebuild, which replaces the list, and copied because binding runs without the
    // guard.
    std::vector<std::uint64_t> added;
    {
        auto trees = native_trees().read();
        auto record = trees->find(tree);
        if (record == trees->end() || record->second.node != node) return;
        added = record->second.added;
    }
    // Every realised row is bound again: the driver reuses what it built for the key.
    for (std::uint64_t key : added) {
        double width = 0;
        const bool realized = yat_xaml_tree_layout_node(shim_tree(tree), key, &width) != 0;
        std::optional<NativeHandle> host = recorded_host(tree, key);
        if (!realized) {
            if (host) call_op(driver->release_host, *host);
            continue;
        }
        if (!host) {
            const auto made = reinterpret_cast<NativeHandle>(yat_xaml_tree_node_host(shim_tree(tree), key));
            if (made == 0) continue;
            host = made;
            auto trees = native_trees().write();
            // Looked up with find, since indexing the map by handle would create a record for a
            // tree already forgotten.
            if (auto record = trees->find(tree); record != trees->end()) record->second.hosts[key] = made;
        }
        call_op(driver->bind_row, key, *host);
        call_op(driver->set_host_width, *host, width);
    }
}

void post_refresh(NativeHandle tree, std::uint64_t node, bool rebuild) {
    // Only the handle and node are captured; the driver is picked up when the work runs, so the
    // latest configured one is used.
    winui_main_poster([tree, node, rebuild] { refresh_native_tree(tree, node, rebuild); });
}

}  // namespace

// Only style 0 takes the given height, and only if it is finite and positive: 24 gives 24, while
// 0, a negative or NaN gives 36.
double native_tree_row_height(const core::TreeNodeProps& props) noexcept {
    if (props.style != 0) return 36.0;
    const double fixed = props.style_float;
    return std::isfinite(fixed) && fixed > 0.0 ? fixed : 36.0;
}

NativeHandle create_native_tree(core::PropsRef props, std::uint64_t node) {
    const core::TreeNodeProps fallback;
    const auto* p = props.get<core::TreeNodeProps>();
    // Absent properties, or ones of another type, fall back to the defaults; the local fallback
    // must outlive this reference.
    const core::TreeNodeProps& tree = p ? *p : fallback;
    const auto handle = reinterpret_cast<NativeHandle>(
        yat_xaml_tree_new(node, native_tree_row_height(tree), tree.indent.value_or(16.0), tree.selectable ? 1 : 0,
                          tree.multiple_selection ? 1 : 0, &callbacks::on_tree_toggled,
                          &callbacks::on_tree_selection, &callbacks::on_tree_needs_refresh));
    if (handle != 0) register_native_tree(handle, node);
    return handle;
}

void register_native_tree(NativeHandle tree, std::uint64_t node) {
    NativeTreeState state;
    state.node = node;
    // Registering a handle again replaces its record, dropping the old driver, hosts and
    // selection.
    native_trees().write()->insert_or_assign(tree, std::move(state));
}

void configure_native_tree(NativeHandle tree, std::shared_ptr<core::OutlineDriver> driver) {
    std::uint64_t node = 0;
    {
        auto trees = native_trees().write();
        auto record = trees->find(tree);
        if (record == trees->end()) return;
        record->second.driver = std::move(driver);
        node = record->second.node;
    }
    post_refresh(tree, node, true);
}

void schedule_tree_refresh(NativeHandle tree, bool rebuild) {
    std::uint64_t node = 0;
    {
        auto trees = native_trees().write();
        auto record = trees->find(tree);
        if (record == trees->end()) return;
        // Light refreshes share one posting: three requests before it runs bind the rows once. A
        // rebuild is posted each time, because a queued light refresh would not walk the driver
        // again.
        if (!rebuild) {
            if (record->second.refresh_pending) return;
            record->second.refresh_pending = true;
        }
        node = record->second.node;
    }
    post_refresh(tree, node, rebuild);
}

void apply_tree_command(NativeHandle tree, const core::OutlineCommand& command) {
    if (!has_native_tree(tree)) return;
    using Command = core::OutlineCommand;
    if (std::holds_alternative<Command::Reload>(command.value)) {
        schedule_tree_refresh(tree, true);
    } else if (const auto* expand = std::get_if<Command::SetExpanded>(&command.value)) {
        yat_xaml_tree_set_expanded(shim_tree(tree), expand->row_key, expand->expanded ? 1 : 0);
        schedule_tree_refresh(tree, false);
    } else if (const auto* select = std::get_if<Command::SetSelection>(&command.value)) {
        {
            auto trees = native_trees().write();
            // Recorded as well as sent, because a rebuild clears the tree and then sends the
            // recorded selection again.
            if (auto record = trees->find(tree); record != trees->end()) record->second.selected = select->row_keys;
        }
        yat_xaml_tree_set_selection(shim_tree(tree), select->row_keys.data(),
                                    static_cast<std::int32_t>(select->row_keys.size()));
    } else if (const auto* reveal = std::get_if<Command::Reveal>(&command.value)) {
        yat_xaml_tree_reveal(shim_tree(tree), reveal->row_key);
        schedule_tree_refresh(tree, false);
    }
}

void forget_native_tree(NativeHandle tree) {
    // Erasing first makes a second call do nothing and lets refreshes still queued find no record.
    // The guard is a temporary of this condition, so it is released before the shim call.
    if (native_trees().write()->erase(tree) == 0) return;
    yat_xaml_tree_forget(shim_tree(tree));
}

bool has_native_tree(NativeHandle tree) { return native_trees().read()->contains(tree); }

std::vector<std::uint64_t> native_tree_selection(NativeHandle tree) {
    auto trees = native_trees().read();
    auto record = trees->find(tree);
    return record == trees->end() ? std::vector<std::uint64_t>{} : record->second.selected;
}

std::optional<NativeHandle> native_tree_host(NativeHandle tree, std::uint64_t key) { return recorded_host(tree, key); }

namespace callbacks {

// Nothing is recorded here: a rebuild asks the driver which rows are expanded.
void on_tree_toggled(std::uint64_t context, std::uint64_t key, std::int32_t expanded) noexcept {
    spec::ffi_guard_void([&] { post_native_event(context, ev::OutlineExpanded{key, expanded != 0}); });
}

// The context is the node, not the handle, so the record is found by searching. Null keys or a
// count of zero or less mean an empty selection.
void on_tree_selection(std::uint64_t context, const std::uint64_t* keys, std::int32_t count) noexcept {
    spec::ffi_guard_void([&] {
        std::vector<std::uint64_t> rows;
        if (keys != nullptr && count > 0) rows.assign(keys, keys + count);
        {
            auto trees = native_trees().write();
            for (auto& [handle, record] : *trees)
                if (record.node == context) {
                    // Copied, not moved, since the event below still needs the rows.
                    record.selected = rows;
                    break;
                }
        }
        post_native_event(context, ev::OutlineSelection{std::move(rows)});
    });
}

void on_tree_needs_refresh(void* tree) noexcept {
    spec::ffi_guard_void([&] { schedule_tree_refresh(reinterpret_cast<NativeHandle>(tree), false); });
}

}  // namespace callbacks

}  // namespace yat::winui
