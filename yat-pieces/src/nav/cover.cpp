/*
 * Shows content for an optional string id held in a signal, inside one native cover node. When the
 * id is set, an effect calls present, which builds the content under the node and sends Show. When
 * the id is cleared, the same effect calls hide, and the built nodes stay until the native side
 * reports CoverDismissed. Back events and the navigation host only write the signal, so opening
 * and closing both go through that effect. The effects, the event handler and the host share state
 * made once in build.
 */
#include "yat/pieces/nav/cover.hpp"

#include <utility>
#include <vector>

#include "yat/core/ambient/ambient.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/card_host.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/status/status.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/window_record.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

namespace {

struct BuiltContent {
    std::string id;
    ScopeKey scope;
};

// Shared by the cover's effects, its handler and its navigation host.
struct CoverState {
    NodeId node;
    reactive::Signal<std::optional<std::string>> presented;
    CoverContent content;
    CoverBackdrop backdrop;
    core::SharedCell<std::optional<core::Size>> size;
    // Id and scope of the content now in the tree. It stays set through a hide until the dismissal
    // is reported, so a value here does not mean the cover is still open.
    Guarded<std::optional<BuiltContent>> built;
    // True from the sending of Hide until its dismissal is reported or a new present takes over.
    bool dismissing = false;
    // Zero while no cover is presented, otherwise the number taken by the latest present. It has
    // its own shared cell because the content's context and the host's priority read it without
    // holding the rest of the state.
    std::shared_ptr<Guarded<std::uint64_t>> serial = std::make_shared<Guarded<std::uint64_t>>(0);
    // Zero for an outermost cover; a cover built inside this one's content gets this value plus
    // one.
    std::uint64_t depth = 0;
    NodeId window;
    bool card_capable = false;
    bool large = false;
    // The owner at build time. Content is built later, inside an effect, and its scope must hang
    // from the cover's owner rather than from the effect's run.
    ScopeKey owner;
};

void send_cover(NodeId node, core::CoverPatch patch, bool relayout) {
    core::with_tree([&](core::TreeHost& tree) {
        tree.update_props(node, core::BoxedProps::make(std::move(patch)), false);
        if (!relayout) return;
        tree.mark_needs_layout(node);
        tree.request_layout();
        tree.layout_if_needed();
    });
}

void relayout_cover(NodeId node) {
    core::with_tree([&](core::TreeHost& tree) {
        tree.mark_needs_layout(node);
        tree.request_layout();
        tree.layout_if_needed();
    });
}

// Removes the nodes first, then ends the scope, whose cleanups may reach the tree.
void clear_content(CoverState& state) {
    // The write guard ends with this statement, so cleanups run by the later dispose can use the
    // cell again, and they find it empty.
    std::optional<BuiltContent> old = std::exchange(*state.built.write(), std::nullopt);
    while (core::with_tree([&](core::TreeHost& tree) { return tree.child_count(state.node); }) > 0) {
        auto first = core::with_tree([&](core::TreeHost& tree) { return tree.first_child(state.node); });
        if (!first) break;
        core::with_tree([&](core::TreeHost& tree) { tree.remove_node(*first); });
    }
    if (old) reactive::dispose_scope(old->scope);
}

// With a size class present, the card is refused only when width is not 255 and height is 0. The
// choice is made once per present, so a later change of size class does not swap the form of
// content already built.
bool shows_card(const CoverState& state) {
    if (!state.card_capable) return false;
    const auto size_class = core::size_class_untracked(state.window);
    return !size_class || size_class->width == 255 || size_class->height != 0;
}

// Repeating the shown id does nothing, but asking for it again during its own hide rebuilds it
// with a new scope and serial.
void present(CoverState& state, const std::string& id) {
    {
        // The braces release this read guard before clear_content writes the same cell.
        auto built = state.built.read();
        if (!state.dismissing && *built && (*built)->id == id) return;
    }
    clear_content(state);
    // Dropping the flag makes handle_cover_event ignore a late CoverDismissed from the interrupted
    // hide, which would otherwise remove the new content.
    state.dismissing = false;
    *state.serial->write() = take_presentation_serial();

    const ScopeKey scope = reactive::with_owner(state.owner, [] { return reactive::create_child_scope(); });
    // Must be provided before the content is built, because a nested cover looks it up during its
    // own build.
    reactive::provide_context(scope, std::make_shared<CoverContext>(CoverContext{state.serial, state.depth + 1}));
    const bool card = shows_card(state);
    reactive::with_owner(scope, [&] {
        core::BuildingWindow building(state.node);
        core::BoxedPiece piece = (*state.content)(id);
        if (card) {
            core::append_container(core::CardRequest{[&piece](NodeId inside) {
                                                         core::build_boxed_piece(std::move(piece), inside);
                                                     },
                                                     state.large},
                                   state.node);
        } else {
            core::build_boxed_piece(std::move(piece), state.node);
        }
    });
    *state.built.write() = BuiltContent{id, scope};

    // A card gets a fully transparent backdrop and the callback is not asked; without a card or a
    // callback the value stays unset.
    std::optional<spec::Color> backdrop;
    if (card)
        backdrop = spec::Color::rgba(0.0, 0.0, 0.0, 0.0);
    else if (state.backdrop)
        backdrop = (*state.backdrop)(id);
    send_cover(state.node, core::cover_patch::Show{core::shield_active(), std::nullopt, backdrop}, true);
}

void hide(CoverState& state) {
    *state.serial->write() = 0;
    const bool shown = state.built.read()->has_value();
    if (!shown || state.dismissing) return;
    // Set before the patch goes out, so a dismissal reported during the send is already accepted.
    state.dismissing = true;
    send_cover(state.node, core::cover_patch::Hide{}, false);
}

void handle_cover_event(CoverState& state, const core::NativeEvent& event) {
    if (std::holds_alternative<core::ev::CoverDismissed>(event)) {
        if (!state.dismissing) return;
        state.dismissing = false;
        clear_content(state);
    } else if (std::holds_alternative<core::ev::Back>(event)) {
        // A raised shield holds every cover where it is.
        if (core::shield_active()) return;
        if (state.presented.get_untracked()) state.presented.set(std::nullopt);
    } else if (const auto* resized = std::get_if<core::ev::Resized>(&event)) {
        {
            auto size = state.size->write();
            // A repeated size ends here without a layout pass. For a new size, the write guard is
            // gone before relayout_cover, whose layout was given this same cell.
            if (*size && (*size)->width == resized->size.width && (*size)->height == resized->size.height) return;
            *size = resized->size;
        }
        relayout_cover(state.node);
    }
}

// Presents the cover as a path of at most one segment. With "a" shown the path is {"a"}; go_back
// clears it and returns true, and a second go_back returns false. Navigating and pushing both
// replace the id.
core::NavHost cover_nav_host(const std::shared_ptr<CoverState>& state, std::vector<NavGate> gates,
                             std::uint64_t order) {
    auto presented = state->presented;
    auto open = [presented](const std::string& segment) {
        presented.set(segment);
        return true;
    };
    core::NavHost host;
    host.navigate_to = open;
    host.go_back = [presented] {
        if (!presented.get_untracked()) return false;
        presented.set(std::nullopt);
        return true;
    };
    host.current_segment = [presented] { return presented.get_untracked().value_or(std::string()); };
    host.push_segment = open;
    host.current_path = [presented] {
        auto id = presented.get_untracked();
        return id ? std::vector<std::string>{*id} : std::vector<std::string>{};
    };
    host.priority = [serial = state->serial] { return *serial->read(); };
    host.is_enabled = [gates = std::move(gates)] { return all_gates_open(gates); };
    host.order = order;
    return host;
}

}  // namespace

NodeId Cover::build(const NodeId& parent) {
    auto state = std::make_shared<CoverState>();
    state->card_capable = sheet && !full_screen && core::supports(core::Cap::CoverSheet) == core::SupportLevel::Unsupported;
    state->window = core::current_window();
    state->size = core::make_shared_cell<std::optional<core::Size>>(std::nullopt);
    const core::CoverProps props{sheet, full_screen, large};
    state->node = core::append_child_with_handlers(parent, "yat.cover", core::PropsRef::of(props),
                                                   std::make_shared<core::StoredSizeLayout>(state->size),
                                                   core::LayoutParams{}, false);
    state->presented = presented;
    state->content = std::move(content);
    state->backdrop = std::move(backdrop);
    state->large = large;
    state->owner = reactive::current_owner();
    if (auto around = reactive::use_context<CoverContext>()) state->depth = around->depth;

    // What the presentation effect acted on last; none before its first run.
    auto last = std::make_shared<std::optional<std::optional<std::string>>>();
    reactive::create_effect(
        [state, last] {
            std::optional<std::string> next = state->presented.get();
            // The outer optional separates "never ran" from "ran with no id", so a first run
            // without an id still reaches hide and zeroes the serial.
            if (*last && **last == next) return;
            // Without untrack, signals read while the content is built would become dependencies
            // of this effect.
            reactive::untrack([&] {
                if (next)
                    present(*state, *next);
                else
                    hide(*state);
            });
            *last = std::move(next);
        },
        reactive::binding_priority);

    // 2 equals neither false nor true as a number, so the first run gets past the comparison.
    auto last_shield = std::make_shared<std::uint8_t>(2);
    reactive::create_effect(
        [state, last_shield] {
            const bool shield = core::shield_active();
            if (*last_shield == static_cast<std::uint8_t>(shield)) return;
            reactive::untrack([&] {
                // With no content built the change is only remembered, since present puts the
                // current shield state in its Show patch.
                if (state->built.read()->has_value()) send_cover(state->node, core::cover_patch::Shield{shield}, false);
            });
            *last_shield = static_cast<std::uint8_t>(shield);
        },
        reactive::binding_priority);

    core::attach_event_handler(state->node,
                               [state](NodeId, core::NativeEvent event) { handle_cover_event(*state, event); });

    if (routable) {
        const std::uint64_t host =
            core::register_nav_host(cover_nav_host(state, nav_gates(), state->depth + nav_depth()));
        reactive::on_cleanup([host] { core::unregister_nav_host(host); });
    }
    return state->node;
}

}  // namespace yat::pieces
