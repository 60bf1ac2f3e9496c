/*
 * Builds native image nodes from either a general image source or a symbol name with a weight.
 * Both builds read their sources once for the initial props, then seed bindings with those same
 * values so that later changes go out as small patches for the source or the tint.
 */
#include "yat/pieces/image/image.hpp"

#include <utility>

#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {

namespace {

// The patch asks for no new layout, so a changed source or tint keeps the node's current frame.
void send_image_patch(NodeId node, core::ImagePatch patch) {
    core::with_tree([&](core::TreeHost& tree) { tree.update_props(node, core::BoxedProps::make(std::move(patch)), false); });
}

void bind_image_source(core::ImageSource seed, std::function<core::ImageSource()> source, NodeId node) {
    bind_value_seeded(std::move(seed), std::move(source), [node](const core::ImageSource& next) {
        send_image_patch(node, core::image_patch::Source{next});
    });
}

}  // namespace

// Weight 1 leaves the name as it is: "star" becomes "star__light" at 0, "star" at 1 and
// "star__bold" from 2 up.
std::string weighted_symbol_name(std::string_view name, std::uint8_t weight) {
    std::string out(name);
    if (weight == 0) out += "__light";
    if (weight >= 2) out += "__bold";
    return out;
}

NodeId Image::build(const NodeId& parent) {
    core::ImageProps props;
    props.aspect_ratio = aspect_ratio;
    props.source = read_untracked(source);
    // A computed tint takes precedence over the fixed one. It is read untracked so that the build
    // itself does not subscribe to it.
    props.tint = dynamic_tint ? std::optional(reactive::untrack([&] { return (*dynamic_tint)(); })) : tint;
    props.options = options;
    // An aspect ratio needs a layout of its own; without one the image is a plain native child.
    const NodeId node =
        aspect_ratio ? core::append_child_with_handlers(parent, "yat.image", core::PropsRef::of(props),
                                                        std::make_shared<core::AspectLayout>(*aspect_ratio),
                                                        core::LayoutParams{}, false)
                     : core::append_native_child(parent, "yat.image", core::PropsRef::of(props), core::LayoutParams{});
    // A fixed source gives a binding whose first run subscribes to nothing.
    bind_image_source(std::move(props.source), [source = std::move(source)] { return read(source); }, node);
    // The seed exists because the same condition filled the tint above.
    if (dynamic_tint)
        bind_value_seeded(*props.tint, [closure = dynamic_tint] { return (*closure)(); },
                          [node](const spec::Color& next) { send_image_patch(node, core::image_patch::Tint{next}); });
    return node;
}

NodeId SymbolImage::build(const NodeId& parent) {
    core::ImageProps props;
    props.source = core::image_source::Text{weighted_symbol_name(read_untracked(name), weight)};
    if (tint) props.tint = read_untracked(*tint);
    props.options = {options[0], options[1], 0};
    const NodeId node = core::append_native_child(parent, "yat.image", core::PropsRef::of(props), core::LayoutParams{});
    // The weight is fixed for the piece, so only a computed name can change the source.
    if (is_computed(name)) {
        bind_image_source(
            props.source,
            [name = name, weight = weight] { return core::ImageSource(core::image_source::Text{weighted_symbol_name(read(name), weight)}); },
            node);
    }
    // The weighted name and the tint are bound separately, so a change of one does not resend the
    // other.
    if (tint) {
        bind_value_seeded(*props.tint, [tint = *tint] { return read(tint); },
                          [node](const spec::Color& next) { send_image_patch(node, core::image_patch::Tint{next}); });
    }
    return node;
}

}  // namespace yat::pieces
