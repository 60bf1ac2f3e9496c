/*
 * Forwards the tree's questions and notices to the runtimes around it, several of which keep their
 * own records per node. `forget_node` clears those records one table after another when a node is
 * destroyed. It and `mark_secure_entry` do nothing once the core runtime is gone, so a late
 * teardown does not reach for it.
 */
#include "tree/core_services.hpp"

#include "yat/core/ambient/ambient.hpp"
#include "yat/core/appearance/layout_direction.hpp"
#include "yat/core/appearance/motion.hpp"
#include "yat/core/automation/element_lookup.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/frame/frames.hpp"
#include "yat/core/gesture/gesture.hpp"
#include "yat/core/list/list_registry.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core::services {

ScopeKey root_scope() { return reactive::root_scope(); }

void dispose_scope(ScopeKey scope) { reactive::dispose_scope(scope); }

ScopeKey create_child_scope() { return reactive::create_child_scope(); }

void forget_node(NodeId node) {
    if (!core_runtime_available()) return;  // the thread is ending; its tables go with it
    forget_gesture_state(node);
    forget_node_frames(node);
    forget_list_node(node);
    core::mark_secure_entry(node, false);
    record_focus(node, false);
    remove_window_node(node);
    remove_window_ambient(node);
}

// The `core::` is needed: a bare name would find this function first and recurse without end. The
// same holds for `reduced_motion_active`.
bool locale_is_rtl() { return core::locale_is_rtl(); }

void mark_secure_entry(NodeId node, bool secure) {
    if (core_runtime_available()) core::mark_secure_entry(node, secure);
}

bool reduced_motion_active() { return core::reduced_motion_active(); }

std::optional<Transition> ambient_transition() { return core::current_ambient_transition(); }

std::optional<NodeId> active_window_root() { return frontmost_window_if_any(); }

void post_size_event(NodeId node, double width, double height) {
    post_event(node, ev::Resized{Size{width, height}});
}

}  // namespace yat::core::services
