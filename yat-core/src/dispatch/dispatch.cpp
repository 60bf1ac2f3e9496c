/*
 * Queues native events and delivers them to the handlers of tree nodes. post_event shows an event
 * to the observer, queues it, then dispatches at once or, while the tree is borrowed, leaves
 * flush_pending set for later. One dispatch loop runs at a time: handle_event passes
 * application-wide events to the handoffs and the rest to handle_node_event, which stages gestures
 * and calls deliver_event. Events posted by handlers or effects join the same queue, and the
 * running loop goes on until it is empty.
 */
#include "yat/core/dispatch/dispatch.hpp"

#include <optional>
#include <utility>

#include "dispatch/dispatch_group.hpp"
#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/dispatch/person_input.hpp"
#include "yat/core/gesture/input_kind.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/spec/animation.hpp"

namespace yat::core {

namespace {

// The copy of an event the observer is shown: typed texts of fields in secure
// entry are masked.
std::optional<NativeEvent> masked_for_observer(DispatchGroup& state, std::uint64_t target,
                                               const NativeEvent& event) {
    const bool has_text = std::holds_alternative<ev::TextChanged>(event) ||
                          (std::holds_alternative<ev::Key>(event) && std::get<ev::Key>(event).text);
    // An empty result means there is nothing to mask, and post_event then shows the observer the
    // event itself without copying it.
    if (!has_text || target == CoreEvent::untargeted) return std::nullopt;
    {
        auto secure = state.secure_entry.read();
        if (secure->empty() || !secure->contains(CoreEvent{target, {}}.target_node())) return std::nullopt;
    }
    NativeEvent masked = event;
    if (auto* text = std::get_if<ev::TextChanged>(&masked)) text->text = secure_text_mask;
    if (auto* key = std::get_if<ev::Key>(&masked)) {
        key->text = secure_text_mask;
        // A Char key carries what was typed a second time in its character, so masking the text
        // alone would still reveal it.
        if (key->key.kind == spec::KeyKind::Char) key->key.character = U'*';
    }
    return masked;
}

std::optional<CoreEvent> pop_front(DispatchGroup& state) {
    // The guard is gone when this returns, so the handlers of the popped event can post to the
    // queue themselves.
    auto events = state.events.write();
    if (events->empty()) return std::nullopt;
    CoreEvent event = std::move(events->front());
    events->pop_front();
    return event;
}

// Events a disabled node does not hear: presses down, taps, keys and the like.
// Press-up and hover-exit still reach it.
bool filtered_when_disabled(const NativeEvent& event) {
    // The numbers are positions in the NativeEvent variant. Reordering or inserting alternatives
    // there shifts them without a compile error, so this switch and the one in gesture_class must
    // change with it.
    switch (event.index()) {
    case 0:   // Pressed
    case 12:  // Tap
    case 13:  // LinkActivated
    case 15:  // LongPress
    case 16:  // DoubleTap
    case 18:  // Touches
    case 21:  // Rect
    case 22:  // Drag
    case 23:  // Pinch
    case 24:  // Rotate
    case 25:  // Pan
    case 35:  // Key
        return true;
    case 17:  // Press
        return std::get<ev::Press>(event).pressed;
    case 26:  // Hover
        return std::get<ev::Hover>(event).phase != 2;
    default:
        return false;
    }
}

// The gesture class an event is retargeted by, if it is a gesture event.
std::optional<GestureKind> gesture_class(const NativeEvent& event) {
    switch (event.index()) {
    case 12: return GestureKind::Tap;
    case 15: return GestureKind::LongPress;
    case 16: return GestureKind::DoubleTap;
    case 17: return GestureKind::Press;
    case 18: return GestureKind::Touches;
    case 22: return GestureKind::Drag;
    case 26: return GestureKind::Hover;
    case 23: return GestureKind::Pinch;
    case 24: return GestureKind::Rotate;
    case 25: return GestureKind::Pan;
    default: return std::nullopt;
    }
}

void tell_focus(NodeId node, bool focused) {
    with_tree([&](TreeHost& tree) { tree.set_focus_state(node, focused); });
}

void handle_node_event(CoreEvent event) {
    const NodeId node = event.target_node();

    if (auto* focus = std::get_if<ev::FocusChanged>(&event.kind)) {
        // Focus moving from A to B: B is recorded and told before A hears it lost focus.
        if (!focus->focused) {
            // With A's loss in hand and B's gain still queued, the gain is taken out of the queue
            // here, so the loop does not deliver it a second time.
            if (auto gained = take_waiting_focus_gain(node)) {
                tell_focus(gained->target_node(), true);
                deliver_event(gained->target, std::move(gained->kind));
            }
        }
        tell_focus(node, focus->focused);
    } else if (auto* report = std::get_if<ev::GestureVelocity>(&event.kind)) {
        const auto gesture = static_cast<GestureKind>(report->gesture);
        // The velocity is stored under the node that holds the gesture, found the same way as in
        // deliver_event, or under the reported node if there is no holder.
        const NodeId holder =
            with_tree([&](TreeHost& tree) { return tree.gesture_target(node, gesture); }).value_or(node);
        handoff::record_gesture_velocity(holder, report->velocity, report->gesture);
        return;
    } else if (auto* input = std::get_if<ev::InputKindChanged>(&event.kind)) {
        input_kind_signal().set(input->kind);
        return;
    }

    // The disabled test looks at the node the event was aimed at, before deliver_event moves a
    // gesture on to its holder. Untargeted events skip the test.
    if (event.is_targeted() && filtered_when_disabled(event.kind) &&
        with_tree([&](TreeHost& tree) { return tree.is_disabled(node); }))
        return;

    // Each staged event goes to the target it carries, which need not be the node tested above.
    for (auto& staged : handoff::gesture_stage(std::move(event), spec::seconds_since_start()))
        deliver_event(staged.target, std::move(staged.kind));
}

void handle_event(CoreEvent event) {
    auto& kind = event.kind;
    if (auto* answered = std::get_if<ev::PresentationAnswered>(&kind)) {
        handoff::answer_presentation(answered->presentation, std::move(answered->answer));
    } else if (auto* loaded = std::get_if<ev::ImageLoaded>(&kind)) {
        handoff::deliver_image_result(loaded->request, std::move(loaded->result));
    } else if (auto* decoded = std::get_if<ev::ImageDecoded>(&kind)) {
        handoff::deliver_drawing_result(decoded->request, std::move(decoded->result));
    } else if (auto* data = std::get_if<ev::ImageData>(&kind)) {
        handoff::complete_image_data(data->request, std::move(data->bytes));
    } else if (auto* encoded = std::get_if<ev::ImageEncoded>(&kind)) {
        handoff::complete_image_encoded(encoded->request, std::move(encoded->bytes));
    } else if (auto* action = std::get_if<ev::ActionInvoked>(&kind)) {
        perform_menu_action(action->action);
    } else if (auto* item = std::get_if<ev::ToolbarItem>(&kind)) {
        handoff::toolbar_item_changed(item->item, std::move(item->change));
    } else if (std::holds_alternative<ev::Back>(kind) && !event.is_targeted()) {
        // A Back aimed at a node does not come here; it falls through to handle_node_event like
        // other targeted events.
        handoff::system_back();
    } else if (auto* phase = std::get_if<ev::Lifecycle>(&kind)) {
        handoff::deliver_lifecycle_phase(phase->phase);
    } else {
        handle_node_event(std::move(event));
    }
}

// The route published as a pass begins changed before it (in a build, a posted
// task): the program's, whatever input the pass then handles.
void publish_earlier_route(DispatchGroup& state) {
    // The flag is lowered only for this publication and put back for the events that follow in the
    // pass.
    const bool input = std::exchange(state.person_input, false);
    handoff::publish_route_if_changed();
    state.person_input = input;
}

void dispatch_loop(DispatchGroup& state) {
    do {
        handoff::release_deferred_images();
        ++state.dispatch_passes;
        publish_earlier_route(state);
        while (auto event = pop_front(state)) handle_event(std::move(*event));
        // Effects run once the queue is empty, and they may post events of their own; the outer
        // loop then makes another pass, counted anew in dispatch_passes.
        reactive::drain_effects();
        handoff::publish_route_if_changed();
        handoff::update_system_back_enabled();
    } while (!state.events.read()->empty());
}

}  // namespace

void post_event(std::uint64_t target, NativeEvent event) {
    auto& state = dispatch_group();
    // Posted from outside the program's own work, it is dispatched at once, within
    // this call: the input lasts as long as the call.
    std::optional<PersonInputScope> held;
    if (!program_at_work() && is_person_input(event)) held.emplace();
    // Copying the pointer releases the slot before the observer runs, so the observer can install
    // or remove an observer without meeting a held guard.
    std::shared_ptr<const EventObserver> observer = *state.event_observer.read();
    if (observer) {
        if (auto masked = masked_for_observer(state, target, event))
            (*observer)(target, *masked);
        else
            (*observer)(target, event);
    }
    state.events.write()->push_back(CoreEvent{target, std::move(event)});
    // Dropped before dispatching, so that an observer removed by a handler is not kept alive by
    // this call.
    observer.reset();
    // If a loop is already running, dispatch_events returns at once and that loop takes the event
    // just queued.
    if (!tree_borrowed())
        dispatch_events();
    else
        state.flush_pending = true;
}

void native_event_in(std::uint64_t target, NativeEvent event) {
    const bool list_report = std::holds_alternative<ev::Selected>(event) ||
                             std::holds_alternative<ev::Activated>(event) ||
                             std::holds_alternative<ev::ListSelection>(event);
    // List reports have their rows mapped first; when the mapping answers false the event is
    // dropped before the observer or the queue sees it.
    if (list_report && !handoff::map_list_rows(target, event)) return;
    post_event(target, std::move(event));
}

void dispatch_events() {
    auto& state = dispatch_group();
    if (state.dispatching) return;
    state.dispatching = true;
    auto failure = contain([&] { dispatch_loop(state); });
    if (failure) {
        YAT_LOG(warn, "yat_core::tree",
                "a native event handler panicked and was contained — the app continues, but reactive/UI state "
                "may be inconsistent until the next interaction. Cause: {}",
                *failure);
        // The events still waiting are discarded along with the one that failed, and a flush asked
        // for meanwhile is cancelled, so the next post starts from an empty queue.
        state.events.write()->clear();
        state.flush_pending = false;
        reactive::reset_runtime();
    }
    state.dispatching = false;
}

void request_flush() { dispatch_group().flush_pending = true; }

void dispatch_requested_flush() {
    // The flag is cleared before dispatching, so a flush requested during the dispatch survives
    // for the next call instead of being wiped afterwards.
    if (std::exchange(dispatch_group().flush_pending, false)) dispatch_events();
}

// Picks the receiving node, collects its handlers and calls them. An untargeted event goes to the
// main root, and a gesture moves to the node holding that gesture, if there is one. The handlers
// are gathered inside with_tree but called after it returns, so this function holds no tree access
// while they run.
void deliver_event(std::uint64_t target, NativeEvent event) {
    NodeId node;
    if (target == CoreEvent::untargeted) {
        node = with_tree([](TreeHost& tree) { return tree.main_root(); });
        if (node.is_none()) panic("an untargeted event found no window root");
    } else {
        node = CoreEvent{target, {}}.target_node();
    }
    if (auto gesture = gesture_class(event)) {
        if (auto holder = with_tree([&](TreeHost& tree) { return tree.gesture_target(node, *gesture); }))
            node = *holder;
    }
    auto handlers = with_tree([&](TreeHost& tree) { return tree.event_handlers(node); });
    // Keys and focus also reach the decorators wrapping the same piece.
    if (std::holds_alternative<ev::Key>(event) || std::holds_alternative<ev::FocusChanged>(event)) {
        // The node's own handlers stay in front; those of the wrappers follow in the order of the
        // chain.
        with_tree([&](TreeHost& tree) {
            for (NodeId wrapper : tree.wrapper_chain(node))
                for (auto& handler : tree.event_handlers(wrapper)) handlers.push_back(std::move(handler));
        });
    }
    // The batch below calls handlers.back(), which needs at least one handler.
    if (handlers.empty()) return;
    // The handlers of one event write their signals in one batch; its end drains.
    reactive::batch([&] {
        // All handlers but the last are given the event unmoved, and the last one takes it over.
        // With three handlers the loop covers 0 and 1; with one it does not run at all.
        for (std::size_t i = 0; i + 1 < handlers.size(); ++i) (*handlers[i])(node, event);
        (*handlers.back())(node, std::move(event));
    });
}

void install_event_observer(EventObserver observer) {
    auto replacement = std::make_shared<const EventObserver>(std::move(observer));
    // Declared outside the block so that the old observer is destroyed after the slot is released;
    // its destructor may run code that needs the slot.
    std::shared_ptr<const EventObserver> previous;
    {
        auto slot = dispatch_group().event_observer.write();
        previous = std::exchange(*slot, std::move(replacement));
    }
}

void remove_event_observer() {
    std::shared_ptr<const EventObserver> previous;
    {
        auto slot = dispatch_group().event_observer.write();
        // Moving out leaves the slot null, which post_event reads as having no observer.
        previous = std::move(*slot);
    }
}

void mark_secure_entry(NodeId node, bool secure) {
    auto nodes = dispatch_group().secure_entry.write();
    if (secure)
        nodes->insert(node);
    else
        nodes->erase(node);
}

bool in_secure_entry(NodeId node) { return dispatch_group().secure_entry.read()->contains(node); }

// Only queues: the observer is not shown the event and no dispatch is started, unlike post_event.
void queue_push(CoreEvent event) { dispatch_group().events.write()->push_back(std::move(event)); }

void queue_extend(std::vector<CoreEvent> events) {
    auto queue = dispatch_group().events.write();
    for (auto& event : events) queue->push_back(std::move(event));
}

// Removes and returns the first queued focus gain of a node other than the given one, wherever it
// stands in the queue. The events around it keep their order.
std::optional<CoreEvent> take_waiting_focus_gain(NodeId node) {
    auto events = dispatch_group().events.write();
    for (auto it = events->begin(); it != events->end(); ++it) {
        auto* focus = std::get_if<ev::FocusChanged>(&it->kind);
        if (focus && focus->focused && it->target_node() != node) {
            CoreEvent gained = std::move(*it);
            events->erase(it);
            return gained;
        }
    }
    return std::nullopt;
}

std::uint64_t dispatch_generation() { return dispatch_group().dispatch_passes; }

std::optional<NodeId> focused_node() { return dispatch_group().focused; }

void record_focus(NodeId node, bool focused) {
    auto& current = dispatch_group().focused;
    // A loss clears the record only if it names the recorded node. When B is already recorded, a
    // late loss from A leaves B in place.
    if (focused)
        current = node;
    else if (current == node)
        current.reset();
}

void clear_dispatching() { dispatch_group().dispatching = false; }

}  // namespace yat::core
