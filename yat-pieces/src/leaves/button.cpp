// Buttons, progress indicators, dividers and empty layout nodes.
#include "yat/pieces/leaves/button.hpp"

#include <tuple>
#include <utility>

#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/sources/bindings.hpp"

namespace yat::pieces {

namespace {

// The false is the relayout argument, the one `send` in label.cpp passes on, so patches sent from
// here do not ask for a new layout.
template <class Patch>
void send_leaf_patch(NodeId node, Patch patch) {
    core::with_tree([&](core::TreeHost& tree) { tree.update_props(node, core::BoxedProps::make(std::move(patch)), false); });
}

}  // namespace

// Reads each source once for the initial props, then binds those that are computed. The title and
// image as read are kept, because they also seed the content binding further down.
NodeId Button::build(const NodeId& parent) {
    const std::string title_now = read_untracked(title);
    core::ButtonStyle look = style;
    // A tint replaces the whole style rather than adding to it, so nothing set in `style` survives
    // when both are given.
    if (tint) look = core::ButtonStyle::tinted(read_untracked(*tint));
    const std::optional<spec::MenuImage> image_now = read_untracked(image);
    const bool enabled_now = read_untracked(enabled);
    const bool prominent_now = read_untracked(prominent);

    core::ButtonProps props;
    props.title = title_now;
    props.image = image_now;
    props.style = look;
    props.icon_only = icon_only;
    props.enabled = enabled_now;
    props.prominent = prominent_now;
    const NodeId node = core::append_native_child(parent, "yat.button", core::PropsRef::of(props), core::LayoutParams{});

    if (is_computed(prominent))
        bind_value([source = prominent] { return read(source); },
                   [node](bool next) { send_leaf_patch(node, core::ButtonPatch(core::button_patch::Prominent{next})); });
    if (tint && is_computed(*tint))
        bind_value([source = *tint] { return read(source); },
                   [node](const spec::Color& next) { send_leaf_patch(node, core::ButtonPatch(core::button_patch::Tint{next})); });
    if (is_computed(enabled))
        bind_value([source = enabled] { return read(source); },
                   [node](bool next) { send_leaf_patch(node, core::ButtonPatch(core::button_patch::Enabled{next})); });
    // Without an action no handler is attached. With one, the handler owns copies of the action
    // and the `enabled` source, so it does not depend on this Button outliving the build.
    if (action) {
        core::attach_event_handler(node, [action = action, enabled = enabled](NodeId, core::NativeEvent event) {
            if (!std::holds_alternative<core::ev::Pressed>(event)) return;
            // Asked now: the node's enabled state may lag behind the source.
            if (read_untracked(enabled)) (*action)();
        });
    }

    // A computed image counts even while it is empty, since it may yield one later. The title then
    // has to travel with the image from the start.
    const bool has_image = is_computed(image) || image_now.has_value();
    if (!has_image) {
        // This is the last use of `title`, so it can be moved from; the other branch captures a
        // copy.
        bind_text_to_node(std::move(title), node, [](NodeId target, const std::string& next) {
            send_leaf_patch(target, core::ButtonPatch(core::button_patch::Title{next}));
        });
    } else if (is_computed(title) || is_computed(image)) {
        using Content = std::pair<std::string, std::optional<spec::MenuImage>>;
        // Title and image are read by one source, so a change of either sends both in a single
        // patch. The seed is the pair the node was created with.
        bind_value_seeded(
            Content{title_now, image_now}, [title = title, image = image] { return Content{read(title), read(image)}; },
            [node, icon_only = icon_only](const Content& next) {
                send_leaf_patch(node, core::ButtonPatch(core::button_patch::TitleImage{
                                          next.first, next.second, static_cast<std::uint8_t>(icon_only)}));
            });
    }
    return node;
}

// Having a `value` selects the bar. Its fraction is then the only thing followed, and `animating`
// is merely read for the initial props. Without a `value`, a computed `animating` is followed
// instead.
NodeId Progress::build(const NodeId& parent) {
    core::ProgressProps props;
    if (value) props.value = clamp_fraction(read_untracked(*value));
    const bool animating_now = read_untracked(animating);
    props.animating = animating_now;
    props.large = large;
    core::LayoutParams params;
    // A bar fills the width offered; a spinner keeps its own size.
    if (value) params.fills_width = 1;
    const NodeId node = core::append_native_child(parent, "yat.progress", core::PropsRef::of(props), params);
    if (value) {
        // Moves the source out of the piece; the fraction for the props was read before this.
        bind_fraction_to_node(std::move(*value), node);
    } else if (is_computed(animating)) {
        bind_value_seeded(animating_now, [source = animating] { return read(source); },
                          [node](bool next) { send_leaf_patch(node, core::ProgressPatch(core::progress_patch::Active{next})); });
    }
    return node;
}

// Swaps the axes on the way in and on the way out. An offer 10 wide and 200 high is put to the
// node as 200 by 10, and an answer of 200 by 1 comes back as 1 wide and 200 high.
core::Size VerticalDividerLayout::measure(core::LayoutChildren& cx, std::span<const NodeId>,
                                          core::Proposal proposal) const {
    const core::Size turned = cx.intrinsic_size(core::Proposal{proposal.height, proposal.width});
    return core::Size{turned.height, turned.width};
}

// A divider has no children, so there is nothing to place.
void VerticalDividerLayout::place(core::LayoutChildren&, std::span<const NodeId>, core::Rect) const {}

// The horizontal line uses the node's own measuring and fills the width. The vertical one needs
// the layout that swaps the axes, and fills the height.
NodeId divider(bool vertical, const NodeId& parent) {
    const core::DividerProps props{vertical};
    core::LayoutParams params;
    if (!vertical) {
        params.fills_width = 1;
        return core::append_native_child(parent, "yat.divider", core::PropsRef::of(props), params);
    }
    params.fills_height = 1;
    return core::append_child_with_handlers(parent, "yat.divider", core::PropsRef::of(props),
                                            std::make_shared<VerticalDividerLayout>(), params, false);
}

// Uses the same layout as `EmptyPiece`, but marks the node as a spacer, which that piece does not.
NodeId empty_layout_node(const NodeId& parent) {
    core::LayoutParams params;
    params.is_spacer = 1;
    return core::append_layout_child(parent, std::make_shared<core::OriginLayout>(), params, false);
}

}  // namespace yat::pieces
