/*
 * Builds scroll nodes and ties them to optional bindings for offset, phase, zoom and scroll
 * requests. `Scroll::build` asks the backend what it supports, derives from that which reports to
 * request, appends the node, builds the content and then attaches effects and handlers. Native
 * reports reach the bindings through the handlers, and changed bindings reach the native view
 * through change effects. `FittedScroll` has no bindings and is just a node with its content.
 */
#include "yat/pieces/containers/scroll.hpp"

#include <cmath>
#include <memory>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/cell_and_scroll_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/posters.hpp"

namespace yat::pieces {

namespace {

using RequestCell = reactive::BindingCell<std::optional<core::ScrollTarget>>;

core::SupportLevel ask_support(core::Cap cap) {
    return core::with_tree([&](core::TreeHost& tree) { return tree.supports(cap); });
}

core::LayoutParams scroll_params(bool fills_height) {
    core::LayoutParams params;
    params.fills_width = 1;
    params.fills_height = fills_height ? 1 : 0;
    return params;
}

NodeId append_scroll_node(const NodeId& parent, const core::ScrollProps& props, std::shared_ptr<core::Layout> layout,
                          bool fills_height) {
    return core::append_child_with_handlers(parent, "yat.scroll", core::PropsRef::of(props), std::move(layout),
                                            scroll_params(fills_height), true);
}

// The phase as the native view reports it: anything but 1 and 2 is rest.
ScrollPhase phase_of_report(std::uint8_t reported) {
    switch (reported) {
        case 1: return ScrollPhase::Dragging;
        case 2: return ScrollPhase::Decelerating;
        default: return ScrollPhase::Idle;
    }
}

// Passes on changes of phase only. A drag that starts takes the keyboard focus
// away when the backend leaves that to the piece.
struct PhaseCallback {
    // Shared by pointer so that copies of the callback compare against the same last phase, and so
    // that the const call operator can still update it. It starts at rest, so a first report of
    // rest passes nothing on.
    std::shared_ptr<Guarded<ScrollPhase>> last = std::make_shared<Guarded<ScrollPhase>>(ScrollPhase::Idle);
    std::optional<reactive::BindingCell<ScrollPhase>> phase;
    bool emulate_dismiss = false;

    void operator()(std::uint8_t reported) const {
        const ScrollPhase next = phase_of_report(reported);
        // Stores the new phase and compares it with the old one in a single step. The reports 1,
        // 1, 2, 0 thus pass on dragging, decelerating and idle, and the second 1 ends here.
        if (std::exchange(*last->write(), next) == next) return;
        if (next == ScrollPhase::Dragging && emulate_dismiss) {
            if (const auto focused = core::focused_node())
                core::with_tree([&](core::TreeHost& tree) { tree.focus(*focused, 0); });
        }
        if (phase) reactive::binding_write_if_changed(*phase, next);
    }
};

// Scrolls once per target assigned after the build, then clears the request; the
// scroll itself runs as a later UI-thread task, after the turn's row changes.
void create_request_effect(RequestCell request, NodeId scroll) {
    reactive::create_change_effect([request] { return reactive::binding_value(request); },
                                   [request, scroll](const std::optional<core::ScrollTarget>& target) {
                                       // The clearing write at the end of this effect is itself a
                                       // change and runs it again without a target; that run stops
                                       // here.
                                       if (!target) return;
                                       // The task carries its own copy of the target, because the
                                       // request is already cleared when the task runs.
                                       reactive::post_to_main([scroll, target = *target]() mutable {
                                           core::with_tree([&](core::TreeHost& tree) {
                                               (void)tree.scroll_to(scroll, std::move(target), true);
                                           });
                                       });
                                       // Once cleared, assigning the same target again is a change
                                       // from none to a target, so it scrolls again.
                                       reactive::binding_write(request, std::optional<core::ScrollTarget>());
                                   });
}

using LastZoom = std::shared_ptr<Guarded<std::optional<double>>>;

// A range is needed only to keep a value within it; a swapped or NaN one is the
// caller's error (and `std::clamp` would be undefined with it).
double keep_within(double value, const core::ZoomRange& range) {
    // Negating `<=` also catches a NaN bound, since any comparison with NaN is false; `min > max`
    // would let it through.
    if (!(range.min <= range.max))
        panic("yat-pieces: a scroll's zoom range must have min <= max, both numbers");
    // With a range of 1 to 4, a value of 5 gives 4 and 0.5 gives 1. A NaN value fails both tests
    // and is returned as it came.
    if (value < range.min) return range.min;
    if (value > range.max) return range.max;
    return value;
}

// Ties the factor and the native zoom together in both directions. `last_zoom` is the link between
// the two: the handler leaves the reported value there, and the effect takes it out to recognise a
// change that came from the view itself.
void attach_zoom(reactive::BindingCell<double> factor, std::optional<core::ZoomRange> range, NodeId scroll) {
    auto last_zoom = std::make_shared<Guarded<std::optional<double>>>();
    core::attach_event_handler(scroll, [last_zoom, factor](NodeId, core::NativeEvent event) {
        const auto* zoom = std::get_if<core::ev::ScrollZoom>(&event);
        if (!zoom) return;
        *last_zoom->write() = zoom->zoom;
        // The report is stored before this write, because the write is what sets off the effect
        // that looks for it.
        reactive::binding_write_if_changed(factor, zoom->zoom);
    });
    reactive::create_change_effect(
        [factor] { return reactive::binding_value(factor); },
        [last_zoom, range, scroll](double value) {
            // The native view's own report comes back through the binding: not sent.
            const std::optional<double> reported = std::exchange(*last_zoom->write(), std::nullopt);
            // Taking the report empties it, so it excuses one run only. If the view reports 2.0
            // and the binding then reads 2.0, nothing is sent; if the binding turned it into 2.5,
            // the difference is real and 2.5 goes to the view.
            if (reported && std::fabs(*reported - value) <= 1e-9) return;
            // Limits only what is sent, not the binding: with a range of 1 to 4, a factor of 5
            // zooms the view to 4 while the binding still reads 5.
            if (range) value = keep_within(value, *range);
            core::with_tree([&](core::TreeHost& tree) {
                tree.update_props(scroll, core::BoxedProps::make(core::ZoomPatch{value, true}), false);
            });
        });
}

}  // namespace

NodeId Scroll::build(const NodeId& parent) && {
    const core::SupportLevel phases_level = ask_support(core::Cap::ScrollPhases);
    // Only partial support calls for emulation; at any other level the request is just passed on
    // in the props.
    const bool emulate_dismiss =
        dismiss_keyboard_on_drag && ask_support(core::Cap::ScrollKeyboardDismiss) == core::SupportLevel::Partial;
    const bool phases_native = phases_level == core::SupportLevel::Supported;
    // The emulated dismissal has to see drags begin, so it needs phases even when no phase binding
    // is set.
    const bool reports_phases = phase.has_value() || emulate_dismiss;
    // Without native phases they are made from the offset reports, so those are switched on too.
    // With a phase binding, no offset binding and no native phases, both flags end up true.
    const bool reports_offset = offset.has_value() || (reports_phases && !phases_native);

    core::ScrollProps props;
    props.zoom = zoom;
    props.snap = snap;
    props.horizontal = horizontal;
    props.hide_indicators = hide_indicators;
    props.reserved_a = reserved_a;
    props.reports_offset = reports_offset;
    props.reports_phases = reports_phases;
    props.reserved_b = reserved_b;
    props.dismiss_keyboard_on_drag = dismiss_keyboard_on_drag;
    const auto axis = horizontal ? core::ScrollAxis::horizontal : core::ScrollAxis::vertical;
    const NodeId scroll = append_scroll_node(parent, props, std::make_shared<core::ScrollLayout>(insets, axis), true);

    core::build_boxed_piece(std::move(content), scroll);

    if (request) create_request_effect(*request, scroll);
    // One handler serves offset and phases. A scroll that wants neither gets no handler here,
    // though a zoom factor still attaches its own below.
    if (offset || reports_phases) {
        core::ScrollTargets targets;
        targets.offset = offset;
        // Without phase reports nothing would call it: only then is it left out.
        if (reports_phases) targets.on_phase = PhaseCallback{.phase = phase, .emulate_dismiss = emulate_dismiss};
        targets.makes_phases = reports_phases && !phases_native;
        core::attach_event_handler(scroll, core::scroll_handler(std::move(targets)));
    }
    // The zoom range also goes into the props, so a scroll without a factor binding still hands
    // its range to the native view.
    if (zoom_factor) attach_zoom(*zoom_factor, zoom, scroll);
    return scroll;
}

// Unlike `Scroll`, it fills only the width, and its height is left to the layout.
NodeId FittedScroll::build(const NodeId& parent) && {
    const NodeId scroll =
        append_scroll_node(parent, core::ScrollProps{}, std::make_shared<core::FitWidthScrollLayout>(), false);
    core::build_boxed_piece(std::move(content), scroll);
    return scroll;
}

}  // namespace yat::pieces
