// Event handlers, gesture registrations and input routing: the tables the
// dispatcher reads to decide which node hears an event.
#include <algorithm>

#include <fmt/format.h>

#include "tree/tree.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/key_format.hpp"
#include "yat/base/log.hpp"
#include "yat/core/gesture/gesture.hpp"

namespace yat::core {

namespace {
constexpr int walk_limit = 16;

// The debug text of an optional string: None, or Some("text") with the text quoted.
std::string debug_optional(const std::optional<std::string>& text) {
    if (!text) return "None";
    return fmt::format("Some({})", debug_quoted(*text));
}
}  // namespace

void Tree::add_event_handler(NodeId node, EventHandler handler) {
    // Stored whatever the key: a handler under a dead key is never delivered.
    event_handlers_[node].push_back(std::move(handler));
}

std::vector<EventHandler> Tree::event_handlers(NodeId node) {
    // A handler stored under a dead key is never delivered, also not to an event
    // that was queued for the node before it was destroyed.
    if (!contains(node)) return {};
    auto it = event_handlers_.find(node);
    return it == event_handlers_.end() ? std::vector<EventHandler>{} : it->second;
}

std::optional<NodeId> Tree::native_view_below(NodeId id) {
    auto found = representative_native(id);
    if (!found) return std::nullopt;
    return found->node;
}

std::vector<NodeId> Tree::wrapper_chain(NodeId id) {
    std::vector<NodeId> chain;
    NodeId current = id;
    while (chain.size() < walk_limit) {
        const Node* n = node(current);
        if (!n) break;
        NodeId parent_id = n->parent;
        const Node* p = node(parent_id);
        if (!p || p->native_view || p->children.size() != 1 || parent_id == current) break;
        chain.push_back(parent_id);
        current = parent_id;
    }
    return chain;
}

std::optional<NodeId> Tree::gesture_target(NodeId id, GestureKind kind) {
    if (has_gesture(id, kind)) return id;
    NodeId fallback = id;
    if (auto route = input_routes_.find(id); route != input_routes_.end()) {
        NodeId target = route->second;
        NodeId current = id;
        // Climbs from the node to its route target, checking every node on the way,
        // then on from the target to its own target. Each step goes one level up.
        while (true) {
            const Node* n = node(current);
            NodeId parent_id = n ? n->parent : NodeId::null();
            if (!n || parent_id == current || !contains(parent_id)) {
                fallback = current;
                break;
            }
            if (has_gesture(parent_id, kind)) return parent_id;
            if (parent_id != target) {
                current = parent_id;
                continue;
            }
            auto next = input_routes_.find(target);
            if (next == input_routes_.end()) {
                fallback = target;
                break;
            }
            current = target;
            target = next->second;
        }
    }
    for (NodeId wrapper : wrapper_chain(fallback))
        if (has_gesture(wrapper, kind)) return wrapper;
    return std::nullopt;
}

void Tree::route_input_to(NodeId from, NodeId to) {
    if (from != to) input_routes_[from] = to;
}

void Tree::pair_nodes(NodeId a, NodeId b) {
    if (a == b) return;
    node_pairs_[a] = b;
    input_routes_[b] = a;
}

NodeId Tree::paired_node(NodeId id) {
    if (auto it = node_pairs_.find(id); it != node_pairs_.end() && contains(it->second)) return it->second;
    return id;
}

void Tree::enable_gesture(NodeId id, GestureKind kind) {
    auto& kinds = gestures_[id];
    if (std::ranges::find(kinds, kind) == kinds.end()) kinds.push_back(kind);
    register_gesture(id, kind, false);

    auto found = representative_native(id);
    if (!found) {
        YAT_LOG(warn, "yat_core::tree",
                "enable_gesture({}) found no native view under the target node \u2014 the gesture will not fire "
                "natively (attach it to a piece with a native handle)",
                gesture_kind_name(kind));
        return;
    }
    if (kind == GestureKind::Tap) {
        if (const Node* r = node(found->node); r && r->kind == "yat.button") {
            YAT_LOG(warn, "yat_core::tree",
                    "tap gesture attached to native button {} (id: {}): use .action(...) instead of .on_tap(...) "
                    "or .on_tap_at(...). A separate gesture recognizer can delay pressed feedback and bypass native "
                    "keyboard, accessibility, and disabled behavior",
                    found->node, debug_optional(r->element_id));
        }
    }
    backend_->enable_gesture(found->view, id.bits(), kind);
}

}  // namespace yat::core
