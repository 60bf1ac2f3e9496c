#include "tree/core_services.hpp"

#include <algorithm>

#include "yat/core/ambient.hpp"
#include "yat/core/core_runtime.hpp"
#include "yat/core/dispatch.hpp"
#include "yat/core/frames.hpp"
#include "yat/core/gesture.hpp"
#include "yat/core/motion.hpp"
#include "yat/core/windows.hpp"
#include "yat/core/layout_direction.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core::services {

ScopeKey root_scope() { return reactive::root_scope(); }

void dispose_scope(ScopeKey scope) { reactive::dispose_scope(scope); }

ScopeKey create_child_scope() { return reactive::create_child_scope(); }

namespace {

// Drops the node's entry after the map is released: what the entry holds may call
// back into the core as it goes.
template <class Map>
void drop_entry(Guarded<Map>& table, NodeId node) {
    typename Map::mapped_type taken{};
    {
        auto map = table.write();
        auto found = map->find(node);
        if (found == map->end()) return;
        taken = std::move(found->second);
        map->erase(found);
    }
}

}  // namespace

void forget_node(NodeId node) {
    CoreRuntime* runtime = core_runtime_get();
    if (!runtime) return;  // the thread is ending; its tables go with it
    forget_gesture_state(node);
    forget_node_frames(node);
    drop_entry(runtime->lists.list_models, node);
    drop_entry(runtime->lists.list_handlers, node);
    runtime->access.secure_entry.write()->erase(node);
    record_focus(node, false);
    std::erase_if(*runtime->library.node_pairs.write(), [&](const auto& pair) { return pair.second == node; });
    remove_window_ambient(node);
}

bool locale_is_rtl() { return core::locale_is_rtl(); }

void mark_secure_entry(NodeId node, bool secure) {
    if (core_runtime_get()) core::mark_secure_entry(node, secure);
}

bool reduced_motion_active() { return core::reduced_motion_active(); }

std::optional<Transition> ambient_transition() { return core::current_ambient_transition(); }

std::optional<NodeId> active_window_root() { return frontmost_window_if_any(); }

void post_size_event(NodeId node, double width, double height) {
    post_event(node, ev::Resized{Size{width, height}});
}

}  // namespace yat::core::services
