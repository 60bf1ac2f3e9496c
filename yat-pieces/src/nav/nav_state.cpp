/*
 * Holds, per thread, the stacks of navigation contexts and toolbar gates that surround the current
 * build, and carries out the page operations stacks share: creating and withdrawing page nodes,
 * and telling the navigation node about titles and available back steps. Frames push in their
 * constructor and pop in their destructor, so they must be nested strictly and stay on one thread.
 * Handles leaving a guarded list are released only after its borrow has ended, since releasing
 * them can run code that borrows again.
 */
#include "yat/pieces/nav/nav_state.hpp"

#include <utility>

#include "yat/base/thread_record.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

// Copies of a context share these handles, so a page pushed through one copy is seen by all of
// them.
NavContext NavContext::make(NodeId node) {
    NavContext context;
    context.node = node;
    context.page_sizes = std::make_shared<Guarded<std::unordered_map<NodeId, core::Size>>>();
    context.back_handlers = std::make_shared<Guarded<std::vector<NavBackHandler>>>();
    context.flag = std::make_shared<Guarded<bool>>(false);
    context.back_count = std::make_shared<Guarded<std::uint64_t>>(0);
    return context;
}

namespace {

struct NavThreadState {
    Guarded<std::vector<std::optional<NavContext>>> contexts;  // none: a build without enclosing node
    Guarded<std::vector<NavGate>> gates;
    // Starts at 1, and take_presentation_serial returns the value before counting up, so the first
    // serial given out is 1.
    std::uint64_t next_serial = 1;
    // Live containers by nesting depth, as counted by nav_depth.
    Guarded<std::unordered_map<std::uint64_t, std::uint64_t>> container_counts;
};

// This thread's record, created on first use; a Panic during thread teardown.
NavThreadState& nav_thread_state() { return ThreadRecord<NavThreadState>::get(); }

}  // namespace

NavContextFrame::NavContextFrame(std::optional<NavContext> context) {
    nav_thread_state().contexts.write()->push_back(std::move(context));
}

NavContextFrame::~NavContextFrame() {
    // The destructor may run while the thread is being torn down, when a plain get would panic;
    // without a record there is nothing left to pop.
    NavThreadState* state = ThreadRecord<NavThreadState>::try_get();
    if (!state) return;
    // The handles are released after the borrow ends: their last owner may be here.
    std::optional<NavContext> popped;
    {
        auto contexts = state->contexts.write();
        if (contexts->empty()) return;
        popped = std::move(contexts->back());
        contexts->pop_back();
    }
}

NavGateFrame::NavGateFrame(NavGate gate) { nav_thread_state().gates.write()->push_back(std::move(gate)); }

NavGateFrame::~NavGateFrame() {
    NavThreadState* state = ThreadRecord<NavThreadState>::try_get();
    if (!state) return;
    NavGate popped;
    {
        auto gates = state->gates.write();
        if (gates->empty()) return;
        popped = std::move(gates->back());
        gates->pop_back();
    }
}

// Only the innermost frame counts. If it holds none, or a context whose node is none or null, the
// result is empty even when an outer frame has a usable context; this is how a build is cut off
// from the navigation around it.
std::optional<NavContext> current_nav_context() {
    auto contexts = nav_thread_state().contexts.read();
    if (contexts->empty() || !contexts->back() || contexts->back()->node.is_none() || contexts->back()->node.is_null()) return std::nullopt;
    return contexts->back();
}

// Counts all frames, including those that hold no context.
std::uint64_t nav_depth() { return nav_thread_state().contexts.read()->size(); }

// Returns a copy, so the caller can keep the gates of this moment after their frames have ended.
std::vector<NavGate> nav_gates() { return *nav_thread_state().gates.read(); }

// An empty list counts as open. The check stops at the first closed gate, so the later ones are
// not evaluated.
bool all_gates_open(const std::vector<NavGate>& gates) {
    for (const NavGate& gate : gates)
        if (!(*gate)()) return false;
    return true;
}

std::uint64_t take_presentation_serial() { return nav_thread_state().next_serial++; }

void note_nav_container() {
    const std::uint64_t depth = nav_depth();
    ++(*nav_thread_state().container_counts.write())[depth];
    // The cleanup uses the captured depth, because the nesting may be different when it runs.
    reactive::on_cleanup([depth] {
        NavThreadState* state = ThreadRecord<NavThreadState>::try_get();
        if (!state) return;
        auto counts = state->container_counts.write();
        auto found = counts->find(depth);
        // The entry stays in the map at zero, and the test keeps the unsigned count from wrapping.
        if (found != counts->end() && found->second > 0) --found->second;
    });
}

std::uint64_t nav_container_count(std::uint64_t depth) {
    auto counts = nav_thread_state().container_counts.read();
    auto found = counts->find(depth);
    return found == counts->end() ? 0 : found->second;
}

NodeId nav_page_node(const NodeId& parent, core::BoxedProps props, PageSizes sizes) {
    const NodeId page = core::append_child_with_handlers(parent, "yat.nav_page", props.ref(),
                                                         std::make_shared<core::OriginLayout>(), core::LayoutParams{},
                                                         false);
    core::attach_event_handler(page, [sizes = std::move(sizes)](NodeId node, core::NativeEvent event) {
        const auto* resized = std::get_if<core::ev::Resized>(&event);
        if (!resized) return;
        {
            // The borrow ends before the layout below, which may need the same map.
            auto stored = sizes->write();
            // A repeated size ends here, so an event without a change causes no layout.
            auto found = stored->find(node);
            if (found != stored->end() && found->second.width == resized->size.width &&
                found->second.height == resized->size.height)
                return;
            (*stored)[node] = resized->size;
        }
        core::with_tree([&](core::TreeHost& tree) {
            tree.mark_needs_layout(node);
            tree.request_layout();
            tree.layout_if_needed();
        });
    });
    return page;
}

void send_nav_page_update(NodeId navigation, core::NavPageUpdate update) {
    core::with_tree([&](core::TreeHost& tree) {
        tree.update_props(navigation, core::BoxedProps::make(std::move(update)), false);
    });
}

// Also false when the tree cannot be reached.
bool nav_node_alive(NodeId node) {
    return core::try_with_tree([&](core::TreeHost& tree) { return tree.contains(node); }).value_or(false);
}

// The page must be the topmost one, because the Pop update names no page and the back handler is
// taken from the end of the list.
void withdraw_nav_page(const NavContext& context, NodeId page, Guarded<std::uint64_t>& pending_native_pops,
                       bool relayout) {
    bool already_popped = false;
    {
        auto pending = pending_native_pops.write();
        // Each counted native pop replaces exactly one Pop update. With a count of 1 and two pages
        // withdrawn, the first sends nothing and the second sends its Pop.
        if (*pending > 0) {
            --*pending;
            already_popped = true;
        }
    }
    if (!already_popped)
        core::try_with_tree([&](core::TreeHost& tree) {
            tree.update_props(context.node, core::BoxedProps::make(core::NavPageUpdate(core::nav_page_update::Pop{})),
                              false);
        });
    // Released after the borrow: the handler's captures may be the last owners of
    // something whose release reaches back here.
    NavBackHandler dropped;
    {
        auto handlers = context.back_handlers->write();
        if (!handlers->empty()) {
            dropped = std::move(handlers->back());
            handlers->pop_back();
        }
    }
    // The recorded size goes with the node, so the shared map keeps no entry for a page that no
    // longer exists.
    context.page_sizes->write()->erase(page);
    core::try_with_tree([&](core::TreeHost& tree) {
        tree.remove_node(page);
        if (!relayout) return;
        tree.request_layout();
        tree.layout_if_needed();
    });
}

void nav_counter_step(const ActivityCounter& counter, bool up) {
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    {
        auto count = counter.count->write();
        before = *count;
        // A step down at zero stays at zero instead of wrapping around.
        after = up ? before + 1 : (before == 0 ? 0 : before - 1);
        *count = after;
    }
    // Only crossing zero is reported: 0 to 1 sends true, 1 to 2 sends nothing, and 1 to 0 sends
    // false.
    if ((before == 0) == (after == 0)) return;
    core::with_tree([&](core::TreeHost& tree) {
        tree.update_props(counter.node,
                          core::BoxedProps::make(core::NavPageUpdate(core::nav_page_update::BackAvailable{after > 0})),
                          false);
    });
}

ToolbarScopeSnapshot capture_toolbar_scope() {
    return ToolbarScopeSnapshot{core::toolbar_scope_owner(), core::toolbar_scope_visible_when(),
                                core::toolbar_scope_host(), core::toolbar_scope_placement()};
}

// The conditions are tested in order and the first decisive one wins. With visible true, mode 0
// and hidden true the gate is open, since mode 0 answers before hidden is read.
NavGate page_toolbar_gate(std::optional<reactive::Signal<bool>> visible,
                          std::optional<reactive::Signal<std::uint8_t>> mode,
                          std::optional<reactive::BindingCell<bool>> hidden) {
    return std::make_shared<const std::function<bool()>>([visible, mode, hidden] {
        // A visibility signal that can no longer be read counts as not visible, whereas an
        // unreadable mode or hidden binding is passed over.
        if (visible && !visible->try_get().value_or(false)) return false;
        if (mode)
            if (auto value = mode->try_get(); value && *value == 0) return true;
        if (hidden)
            if (auto binding = hidden->try_get(); binding && *binding) return !(*binding)->get();
        return true;
    });
}

NavGate gate_with_scope_sink(NavGate gate) {
    // The surrounding predicate is captured now, because the gate may be evaluated when this
    // toolbar scope is no longer current. Without a predicate the gate is returned unchanged;
    // otherwise both must hold, and the surrounding one is asked first.
    core::ToolbarPredicate sink = core::toolbar_scope_visible_when();
    if (!sink) return gate;
    return std::make_shared<const std::function<bool()>>(
        [sink = std::move(sink), gate = std::move(gate)] { return (*sink)() && (*gate)(); });
}

}  // namespace yat::pieces
