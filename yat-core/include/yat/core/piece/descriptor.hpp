// `PieceDescriptor`: a piece's props together with what its modifiers queued, and
// the decorated build that turns it into nodes.
//
// View code chains builder methods on a descriptor; each takes the descriptor by
// value, appends one one-shot callable to one of three lists (or replaces a
// handler field of the props) and hands it back. Nothing is built, no tree is
// touched and no signal is read until `build_decorated`:
//
//     build_decorated(PieceDescriptor(LabelProps{"Hi"}).padding_all(8).element_id(id), parent);
//
// The build is lazy and runs outside in: the props go into a `DeferredBuild`, each
// wrapper (first pushed innermost) boxes the piece made so far, and only the
// outermost piece is built under the parent. On-built callbacks see the inner node
// (the props' own), after-build hooks the outermost one; input that arrives at the
// inner node is routed to the outermost one.
//
// Props are anything that builds under a parent: a record with
// `NodeId build(const NodeId&) &&`, an already boxed `Piece`, or another
// descriptor (decorated twice; its whole decorated build is the inner build).
//
// Release order is declaration order: props, then wrappers, on-built callbacks and
// after-build hooks, each list in push order. A descriptor dropped unbuilt calls
// nothing. Failures are not contained here: they travel on to the framework's
// boundaries after everything still held was released in that order.
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "yat/core/piece/modifiers.hpp"
#include "yat/core/piece/piece.hpp"

namespace yat::core {

template <class P>
class PieceDescriptor;

namespace detail {
template <class P>
inline constexpr bool is_descriptor = false;
template <class P>
inline constexpr bool is_descriptor<PieceDescriptor<P>> = true;
}  // namespace detail

template <class P>
concept PieceProps = std::is_same_v<P, BoxedPiece> || detail::is_descriptor<P> ||
                     requires(P&& props, const NodeId& parent) {
                         { std::move(props).build(parent) } -> std::same_as<NodeId>;
                     };

template <class P>
class PieceDescriptor {
public:
    explicit PieceDescriptor(P props_) : props(std::move(props_)) {}
    PieceDescriptor(PieceDescriptor&&) noexcept = default;
    // The descriptor held before is released in declaration order.
    PieceDescriptor& operator=(PieceDescriptor&& other) noexcept {
        if (this != &other) {
            PieceDescriptor previous(std::move(*this));
            props = std::move(other.props);
            wrappers = std::move(other.wrappers);
            on_built = std::move(other.on_built);
            after_build = std::move(other.after_build);
        }
        return *this;
    }

    // ---- The three push operations every modifier goes through ------------------

    PieceDescriptor push_wrapper(Wrapper wrapper) && {
        wrappers.push(std::move(wrapper));
        return std::move(*this);
    }
    PieceDescriptor push_on_built(OnBuilt callback) && {
        on_built.push(std::move(callback));
        return std::move(*this);
    }
    PieceDescriptor push_after_build(AfterBuild hook) && {
        after_build.push(std::move(hook));
        return std::move(*this);
    }

    // ---- Modifiers: wrappers, in push order from the inside out ----------------------

    PieceDescriptor padding(PaddingValue insets) && { return std::move(*this).push_wrapper(modifier::padding(insets)); }
    PieceDescriptor padding_all(double x) && { return std::move(*this).padding(EdgeInsets{x, x, x, x}); }
    PieceDescriptor padding_step(SpacingStep step) && { return std::move(*this).padding_all(spacing_value(step)); }
    PieceDescriptor push_flex(FlexAxis axis) && { return std::move(*this).push_wrapper(modifier::flex(axis)); }
    // A side not given is absent: the wrapped piece's own size holds there.
    PieceDescriptor size(Dimension width, Dimension height = std::nullopt) && {
        return std::move(*this).push_wrapper(modifier::size(std::move(width), std::move(height)));
    }
    PieceDescriptor align(BoxAlignment alignment) && {
        return std::move(*this).push_wrapper(modifier::align(alignment));
    }
    // `piece` is laid over this one, both aligned by `alignment`.
    PieceDescriptor overlay(BoxedPiece piece, BoxAlignment alignment) && {
        return std::move(*this).push_wrapper(modifier::overlay(std::move(piece), alignment));
    }
    PieceDescriptor background(PaintValue paint) && {
        return std::move(*this).push_wrapper(modifier::background(std::move(paint)));
    }
    PieceDescriptor corner_radius(double radius) && {
        return std::move(*this).push_wrapper(modifier::corner_radius(radius));
    }
    PieceDescriptor max_width(ValueSource<double> width) && {
        return std::move(*this).push_wrapper(modifier::max_width(std::move(width)));
    }
    PieceDescriptor min_width(ValueSource<double> width) && {
        return std::move(*this).push_wrapper(modifier::min_width(std::move(width)));
    }
    PieceDescriptor context_menu(std::function<std::vector<MenuEntry>(double x, double y)> menu) && {
        return std::move(*this).push_wrapper(modifier::context_menu(
            std::make_shared<const std::function<std::vector<MenuEntry>(double, double)>>(std::move(menu))));
    }
    PieceDescriptor enabled(FlagValue flag) && { return std::move(*this).push_wrapper(modifier::enabled(flag)); }
    PieceDescriptor on_tap(HandlerBody body) && {
        return std::move(*this).push_wrapper(modifier::on_tap(std::move(body)));
    }
    // A toolbar item list or source, as the pieces library takes it.
    template <class Source>
    PieceDescriptor toolbar(Source source) && {
        return std::move(*this).push_wrapper(modifier::toolbar(BoxedProps::make(std::move(source))));
    }
    // A search field configuration, as the pieces library takes it.
    template <class Config>
    PieceDescriptor searchable(Config config) && {
        return std::move(*this).push_wrapper(modifier::searchable(BoxedProps::make(std::move(config))));
    }
    PieceDescriptor accessibility_label(std::function<std::string()> label) && {
        return std::move(*this).push_wrapper(modifier::accessibility_label(std::move(label)));
    }
    // The tree piece's state and the row this piece stands for.
    template <class Row>
    PieceDescriptor tree_row(Row row) && {
        return std::move(*this).push_wrapper(modifier::tree_row(BoxedProps::make(std::move(row))));
    }

    // ---- Modifiers: on-built callbacks ---------------------------------------------

    PieceDescriptor element_id(ElementId id) && {
        return std::move(*this).push_on_built(modifier::element_id(std::move(id)));
    }
    PieceDescriptor bound_element_id(const ElementIdDecl& decl, reactive::Signal<std::string> key) && {
        return std::move(*this).push_on_built(modifier::bound_element_id(decl, key));
    }
    PieceDescriptor bound_element_id(const ElementIdDecl& decl, Bound<std::optional<std::string>> key) && {
        return std::move(*this).push_on_built(modifier::bound_element_id(decl, std::move(key)));
    }

    // ---- Modifiers: handler fields of the props ----------------------------------------

    PieceDescriptor on_submit(std::function<void()> handler) &&
        requires requires(P& p) { p.on_submit = SharedAction(); }
    {
        props.on_submit = std::make_shared<const std::function<void()>>(std::move(handler));
        return std::move(*this);
    }
    PieceDescriptor action(std::function<void()> handler) &&
        requires requires(P& p) { p.action = SharedAction(); }
    {
        props.action = std::make_shared<const std::function<void()>>(std::move(handler));
        return std::move(*this);
    }

    // Members are destroyed last to first, so they are declared in the reverse of
    // the release order: props, wrappers, on-built callbacks, after-build hooks.
    OnceList<void(NodeId)> after_build;
    OnceList<void(NodeId)> on_built;
    OnceList<BoxedPiece(BoxedPiece)> wrappers;
    P props;
};

template <class P>
PieceDescriptor(P) -> PieceDescriptor<P>;

// A new descriptor around `props`. Unlike `PieceDescriptor(d)`, which moves a
// descriptor `d`, this one also nests a descriptor as the props of another.
template <class P>
PieceDescriptor<P> decorate(P props) {
    return PieceDescriptor<P>(std::move(props));
}

template <class P>
NodeId build_decorated(PieceDescriptor<P> descriptor, const NodeId& parent);

// Builds props under `parent` with the builder of their kind.
template <PieceProps P>
NodeId build_props(P props, const NodeId& parent) {
    if constexpr (detail::is_descriptor<P>)
        return build_decorated(std::move(props), parent);
    else if constexpr (std::is_same_v<P, BoxedPiece>)
        return build_boxed_piece(std::move(props), parent);
    else
        return std::move(props).build(parent);
}

// The cell through which a deferred build reports the inner node to its decorated
// build: written at most once, never cleared; empty means no inner node was made.
struct PendingNodeCell {
    std::optional<NodeId> node;
};

// The piece that stands for the undecorated props inside the wrappers: builds them,
// runs the on-built callbacks with the inner node, then reports it in the cell.
template <class P>
class DeferredBuild final : public Piece {
public:
    DeferredBuild(P props, OnceList<void(NodeId)> on_built, std::shared_ptr<PendingNodeCell> cell)
        : cell_(std::move(cell)), on_built_(std::move(on_built)), props_(std::move(props)) {}

    NodeId build(const NodeId& parent) override {
        // A failure on the way releases the rest (callbacks in order, then the cell
        // holder) with the piece, and leaves the cell empty.
        const NodeId inner = build_props<P>(std::move(*props_), parent);
        props_.reset();
        on_built_.run_each(inner);
        cell_->node = inner;
        cell_.reset();
        return inner;
    }

private:
    // Declared in the reverse of the release order: props, callbacks, cell holder.
    std::shared_ptr<PendingNodeCell> cell_;
    OnceList<void(NodeId)> on_built_;
    std::optional<P> props_;
};

// Input routes from the inner node to the outermost node of one decoration.
void route_decorated_input(NodeId inner, NodeId outermost);

template <class P>
NodeId build_decorated(PieceDescriptor<P> descriptor, const NodeId& parent) {
    const std::size_t wrapper_count = descriptor.wrappers.size();
    auto cell = std::make_shared<PendingNodeCell>();
    // Whatever is left (all of it on a failure): the wrappers, the cell holder, then the hooks, released in
    // that order (the descriptor's own release finds them empty).
    struct ReleaseRest {
        PieceDescriptor<P>& descriptor;
        std::shared_ptr<PendingNodeCell>& cell;
        ~ReleaseRest() {
            descriptor.wrappers.release();
            cell.reset();
            descriptor.after_build.release();
        }
    } release_rest{descriptor, cell};

    BoxedPiece piece = std::make_unique<DeferredBuild<P>>(std::move(descriptor.props),
                                                          std::move(descriptor.on_built), cell);
    piece = descriptor.wrappers.fold(std::move(piece));
    const NodeId outermost = build_boxed_piece(std::move(piece), parent);
    if (wrapper_count != 0 && cell->node) route_decorated_input(*cell->node, outermost);
    descriptor.after_build.run_each(outermost);
    cell.reset();
    return outermost;
}

// A whole decorated descriptor boxed as a `Piece`: its build is the decorated build,
// its release the descriptor's.
template <class P>
class DecoratedPiece final : public Piece {
public:
    explicit DecoratedPiece(PieceDescriptor<P> descriptor) : descriptor_(std::move(descriptor)) {}
    NodeId build(const NodeId& parent) override {
        PieceDescriptor<P> descriptor = std::move(*descriptor_);
        descriptor_.reset();
        return build_decorated(std::move(descriptor), parent);
    }

private:
    std::optional<PieceDescriptor<P>> descriptor_;
};

template <class P>
BoxedPiece box_piece(PieceDescriptor<P> descriptor) {
    return std::make_unique<DecoratedPiece<P>>(std::move(descriptor));
}

// A container's fixed children, built in order under the container's node; each
// child's build (its hooks included) ends before the next begins. Children not yet
// built when one fails are released in order.
void build_children(const NodeId& container, std::vector<BoxedPiece> children);

}  // namespace yat::core
