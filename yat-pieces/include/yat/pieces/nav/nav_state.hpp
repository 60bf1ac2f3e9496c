// The navigation state every navigation container shares, and the page node.
//
// This thread's navigation record (kept in nav_state.cpp) holds the navigation
// contexts of the containers being built around the current build (innermost
// last), their enablement gates, the serial of the next cover presentation and the
// number of live containers per nesting depth. Containers push a context and a
// gate around the build of a page's content and pop them right after, so the
// stacks are empty between builds. A page node ("yat.nav_page") reports its size
// into its container's shared page-size map and relays itself out when the size
// moved.
//
//     NavContextFrame frame(context);           // popped when `frame` ends
//     const NodeId page = nav_page_node(nav, core::BoxedProps::make(page_props), context.page_sizes);
//
// The one trap: none of the cells is held across a call into other code; a borrow
// found taken is the standard borrow failure. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/layout/geometry.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/props.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

// Page sizes of one container, by page node, as the pages last reported them; the
// same cell type the split view's layout reads its size overrides from.
using PageSizes = std::shared_ptr<Guarded<std::unordered_map<NodeId, core::Size>>>;
// Told that its page was popped already (true) or is to be popped (false).
using NavBackHandler = std::shared_ptr<const std::function<void(bool popped)>>;
// A shared enablement condition.
using NavGate = std::shared_ptr<const std::function<bool()>>;

// A shared count of a container node's open levels; the node hears when it
// crosses zero.
struct ActivityCounter {
    NodeId node;
    std::shared_ptr<Guarded<std::uint64_t>> count;
};

// The enclosing navigation node and the handles its container shares with what
// is built inside: page sizes, one back handler per page pushed on the node (the
// last answers native back), a flag cell and its back count.
struct NavContext {
    NodeId node;
    PageSizes page_sizes;
    std::shared_ptr<Guarded<std::vector<NavBackHandler>>> back_handlers;
    std::shared_ptr<Guarded<bool>> flag;
    std::shared_ptr<Guarded<std::uint64_t>> back_count;

    // A context whose handles are fresh and empty.
    static NavContext make(NodeId node);
    ActivityCounter back_counter() const { return ActivityCounter{node, back_count}; }
};

// ---- The stacks -------------------------------------------------------------------------

// Pushes a context (or an absent entry) for the life of the frame.
class NavContextFrame {
public:
    explicit NavContextFrame(std::optional<NavContext> context);
    ~NavContextFrame();
    NavContextFrame(const NavContextFrame&) = delete;
    NavContextFrame& operator=(const NavContextFrame&) = delete;
};
// Pushes a gate for the life of the frame.
class NavGateFrame {
public:
    explicit NavGateFrame(NavGate gate);
    ~NavGateFrame();
    NavGateFrame(const NavGateFrame&) = delete;
    NavGateFrame& operator=(const NavGateFrame&) = delete;
};

// The innermost context; none when the stack is empty or its top has no node.
std::optional<NavContext> current_nav_context();
// The number of entries on the context stack.
std::uint64_t nav_depth();
// A copy of the gates, outermost first.
std::vector<NavGate> nav_gates();
// True when every gate answers true, in order, stopping at the first false.
bool all_gates_open(const std::vector<NavGate>& gates);
// The serial of a new presentation; the next one is one higher.
std::uint64_t take_presentation_serial();

// Counts one more live container at the current depth for as long as the current
// owner lives.
void note_nav_container();
// The live containers at a depth.
std::uint64_t nav_container_count(std::uint64_t depth);

// ---- Nodes --------------------------------------------------------------------------------

// A page node under `parent` with the container's props; its size reports go into
// `sizes` and relayout the page when they moved.
NodeId nav_page_node(const NodeId& parent, core::BoxedProps props, PageSizes sizes);

// Sends one update to a "yat.nav" node and flushes.
void send_nav_page_update(NodeId navigation, core::NavPageUpdate update);

// Takes a pushed page off its navigation node, once its scope is disposed: the
// node hears `Pop` unless the native view already removed the page (a pending
// native pop is counted down instead), the last back handler goes, then the
// page's size entry and its node; with `relayout` the tree is laid out again.
// Nothing reaches the tree while it is busy.
void withdraw_nav_page(const NavContext& context, NodeId page, Guarded<std::uint64_t>& pending_native_pops,
                       bool relayout);
// Whether the node is still in the tree (false while the tree is busy).
bool nav_node_alive(NodeId node);

// One step of the counter, never below 0; the node hears `BackAvailable` only
// when the count crosses zero.
void nav_counter_step(const ActivityCounter& counter, bool up);

// ---- Toolbar gates ------------------------------------------------------------------------

struct ToolbarScopeSnapshot {
    NodeId owner;
    core::ToolbarPredicate sink;  // none outside a scope with one
    core::ToolbarHost host;
    std::uint8_t placement = 0;
};
ToolbarScopeSnapshot capture_toolbar_scope();

// Answers, tracked: false when `visible` is given and false (or disposed); true
// when `mode` is 0; else the negation of `hidden`'s value; else true.
NavGate page_toolbar_gate(std::optional<reactive::Signal<bool>> visible,
                          std::optional<reactive::Signal<std::uint8_t>> mode,
                          std::optional<reactive::BindingCell<bool>> hidden);
// The gate behind the current toolbar scope's sink: the sink is asked first.
NavGate gate_with_scope_sink(NavGate gate);

}  // namespace yat::pieces
