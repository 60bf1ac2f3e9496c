/*
 * Makes the modifiers that wrap a piece or act on its built node. A function returning a Wrapper
 * goes through wrap, which keeps a build step and its captured parameters in a WrapperPiece; the
 * tree is untouched until that piece is built. The step then either adds a node under the parent
 * and builds the wrapped piece inside it, or builds the wrapped piece straight into the parent and
 * decorates the node it gets back. Bound parameters are followed by a binding effect that writes a
 * cell shared with the layout or updates the node. Ids are instead callbacks run on a node handed
 * to them.
 */
#include "yat/core/piece/modifiers.hpp"

#include <cmath>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/piece/services.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

double spacing_value(SpacingStep step) noexcept {
    static constexpr double scale[] = {4.0, 8.0, 12.0, 16.0, 24.0};
    const auto index = static_cast<std::size_t>(step);
    // A step outside the table falls back to the first entry: index 2 gives 12.0, index 5 gives
    // 4.0. A negative step turns into a huge unsigned index and takes the same fallback.
    return index < std::size(scale) ? scale[index] : scale[0];
}

namespace {

// A modifier's piece: owns the piece it wraps and the parameters its build step
// captured, and releases them in its kind's order when it is dropped unbuilt.
class WrapperPiece final : public Piece {
public:
    using Build = std::move_only_function<NodeId(BoxedPiece inner, const NodeId& parent)>;
    // Which goes first when the piece is dropped unbuilt: the captured parameters or the wrapped
    // piece. Destructors with side effects can tell the difference.
    enum class Release { parameters_first, wrapped_first };

    WrapperPiece(BoxedPiece inner, Build build, Release order)
        : inner_(std::move(inner)), build_(std::move(build)), order_(order) {}
    ~WrapperPiece() override {
        // Clearing build_ destroys the closure and so its captures. With wrapped_first this is
        // skipped, and the closure goes after inner_ instead. Once build has run, both members are
        // empty and nothing is left to release here.
        if (order_ == Release::parameters_first) build_ = nullptr;
        inner_.reset();
        build_ = nullptr;
    }

    NodeId build(const NodeId& parent) override {
        // The closure moves to a local, so its captures last through the whole build and are freed
        // on return. A piece can be built once: afterwards build_ is null and inner_ has been
        // handed over.
        Build build = std::exchange(build_, nullptr);
        return build(std::move(inner_), parent);
    }

private:
    BoxedPiece inner_;
    Build build_;
    Release order_;
};

// The returned Wrapper is good for one piece, because calling it moves the build step out into the
// WrapperPiece.
Wrapper wrap(WrapperPiece::Release order, WrapperPiece::Build build) {
    return [order, build = std::move(build)](BoxedPiece inner) mutable -> BoxedPiece {
        return std::make_unique<WrapperPiece>(std::move(inner), std::move(build), order);
    };
}

constexpr auto parameters_first = WrapperPiece::Release::parameters_first;
constexpr auto wrapped_first = WrapperPiece::Release::wrapped_first;

// The value of a fixed-or-bound parameter, read without subscribing.
template <class T>
T current(const std::variant<T, Bound<T>>& value) {
    // A fixed value is copied out. A bound source is called inside untrack, so an effect that
    // happens to be running while the piece is built does not come to depend on it.
    if (const T* fixed = std::get_if<T>(&value)) return *fixed;
    const auto& source = std::get<Bound<T>>(value);
    return reactive::untrack([&] { return (*source)(); });
}

// Null for a fixed parameter. Otherwise the pointer aims into the variant itself, which is why
// callers copy the bound source into their effect rather than keep the pointer.
template <class T>
const Bound<T>* bound_of(const std::variant<T, Bound<T>>& value) {
    return std::get_if<Bound<T>>(&value);
}

void mark_needs_layout(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.mark_needs_layout(node); });
}

// A side of a size: absent stays absent; a value that is not finite and above zero
// becomes 0.
std::optional<double> resolve_side(const Dimension& side, bool tracked) {
    // An absent side is not the same as 0: it stays nullopt, and the layout can tell that no size
    // was asked for.
    if (!side) return std::nullopt;
    double value = 0.0;
    if (const double* fixed = std::get_if<double>(&*side))
        value = *fixed;
    else
        value = tracked ? (*std::get<Bound<double>>(*side))() : reactive::untrack(*std::get<Bound<double>>(*side));
    // So 120 stays 120, while -5, NaN and infinity all come out as 0. The first read and the later
    // tracked ones share this rule, which keeps the seed and the effect's values comparable.
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

// False for an absent side as well as for a fixed one.
bool is_bound(const Dimension& side) { return side && std::holds_alternative<Bound<double>>(*side); }

NodeId append_container(const NodeId& parent, const ContainerProps& props, std::shared_ptr<Layout> layout) {
    return append_child_with_handlers(parent, "yat.container", PropsRef::of(props), std::move(layout), LayoutParams{},
                                      false);
}

// Disabling also ends a hover in progress: a disabled node hears only its exit.
void apply_enabled(NodeId node, bool enabled) {
    set_disabled(node, enabled);
    if (!enabled) post_event(node, ev::Hover{{}, 2});
}

// An id counts as a tweak of the native view: a later rebuild of the view as
// another class is then reported.
void set_element_id_on_pair(NodeId inner, const std::string& text) {
    // The id goes to the paired node, not to the node passed in, and the same paired node is then
    // marked as tweaked.
    const NodeId pair = with_tree([&](TreeHost& tree) {
        const NodeId paired = tree.paired_node(inner);
        tree.set_element_id(paired, text);
        return paired;
    });
    with_tree([&](TreeHost& tree) { tree.mark_tweaked(pair); });
}

}  // namespace

// Outside build steps get the parameters_first order: their captures are released before the
// wrapped piece if it is dropped unbuilt.
Wrapper make_wrapper(WrapperBuild build) { return wrap(parameters_first, std::move(build)); }

namespace modifier {

Wrapper padding(PaddingValue insets) {
    return wrap(parameters_first, [insets = std::move(insets)](BoxedPiece inner, const NodeId& parent) {
        // This one untracked read serves twice: it fills the cell for the first layout and seeds
        // the effect below, so the effect's first run does not apply the same insets again.
        const EdgeInsets applied = current(insets);
        auto cell = make_shared_cell(applied);
        const NodeId node = append_layout_child(parent, std::make_shared<PaddingLayout>(cell), LayoutParams{}, false);
        build_boxed_piece(std::move(inner), node);
        if (const auto* source = bound_of(insets)) {
            reactive::create_binding_effect([source = *source] { return (*source)(); },
                                            [cell, node](const EdgeInsets& next) {
                                                *cell->write() = next;
                                                // The layout holds the same cell, so it sees the new
                                                // insets once it runs; without this request the
                                                // write alone would not ask for a layout. The
                                                // temporary from write() is gone by now, its
                                                // statement having ended.
                                                mark_needs_layout(node);
                                            },
                                            applied);
        }
        // The padding node is returned, so a modifier applied outside this one acts on the padding
        // and not on the wrapped content.
        return node;
    });
}

Wrapper flex(FlexAxis axis) {
    // Horizontal fills the width, vertical fills the height, and another axis value fills both.
    // The weight of 1 is set whichever axis is chosen.
    const bool fill_width = axis != FlexAxis::vertical;
    const bool fill_height = axis != FlexAxis::horizontal;
    return wrap(wrapped_first, [fill_width, fill_height](BoxedPiece inner, const NodeId& parent) {
        LayoutParams params;
        params.weight = 1.0;
        params.fills_width = fill_width;
        params.fills_height = fill_height;
        const NodeId node =
            append_layout_child(parent, std::make_shared<ExpandLayout>(fill_width, fill_height), params, false);
        build_boxed_piece(std::move(inner), node);
        return node;
    });
}

Wrapper size(Dimension width, Dimension height) {
    return wrap(parameters_first, [width = std::move(width), height = std::move(height)](BoxedPiece inner,
                                                                                          const NodeId& parent) {
        const FrameSize applied{resolve_side(width, false), resolve_side(height, false)};
        auto cell = make_shared_cell(applied);
        // One bound side is enough to need the effect. The effect resolves both sides on each run,
        // and a fixed or absent one simply gives its same value again.
        const bool bound = is_bound(width) || is_bound(height);
        // A size fixed on both sides never depends on the content.
        const bool fixed = width && height && !bound;
        // A width of 100 with no height is not fixed, since the missing side is still open; nor is
        // a size with a bound side, whose value can change later.
        const NodeId node = append_layout_child(parent, std::make_shared<FrameLayout>(cell), LayoutParams{}, fixed);
        build_boxed_piece(std::move(inner), node);
        if (bound) {
            reactive::create_binding_effect(
                [width, height] { return FrameSize{resolve_side(width, true), resolve_side(height, true)}; },
                [cell, node](const FrameSize& next) {
                    *cell->write() = next;
                    mark_needs_layout(node);
                },
                applied);
        }
        return node;
    });
}

Wrapper align(BoxAlignment alignment) {
    return wrap(wrapped_first, [alignment](BoxedPiece inner, const NodeId& parent) {
        const NodeId node = append_layout_child(parent, std::make_shared<AlignLayout>(alignment), LayoutParams{}, false);
        build_boxed_piece(std::move(inner), node);
        return node;
    });
}

Wrapper overlay(BoxedPiece piece, BoxAlignment alignment) {
    // The lambda is mutable because the overlaid piece is moved out of the capture when it is
    // built. Until then the capture owns it, and wrapped_first frees it after the wrapped piece.
    return wrap(wrapped_first, [piece = std::move(piece), alignment](BoxedPiece inner, const NodeId& parent) mutable {
        const NodeId node = append_container(parent, ContainerProps{}, std::make_shared<OverlayLayout>(true, alignment));
        // The order of these two builds sets the order of the children: the wrapped piece comes
        // first and the overlaid one second.
        build_boxed_piece(std::move(inner), node);
        build_boxed_piece(std::move(piece), node);
        return node;
    });
}

Wrapper background(PaintValue paint) {
    return wrap(parameters_first, [paint = std::move(paint)](BoxedPiece inner, const NodeId& parent) {
        // Not const, because after its copy into the props it is moved into the effect as the
        // seed.
        spec::Paint applied = current(paint);
        ContainerProps props;
        props.background = applied;
        const NodeId node = append_container(parent, props, std::make_shared<FillLayout>());
        build_boxed_piece(std::move(inner), node);
        if (const auto* source = bound_of(paint)) {
            reactive::create_binding_effect(
                [source = *source] { return (*source)(); },
                [node](const spec::Paint& next) {
                    // A new paint is sent as a Fill update to the existing container, so the
                    // wrapped piece is not rebuilt, and no layout is requested from here.
                    with_tree([&](TreeHost& tree) {
                        tree.update_props(node, BoxedProps::make(ContainerUpdate(container_update::Fill{next})), false);
                    });
                },
                std::move(applied));
        }
        return node;
    });
}

Wrapper corner_radius(double radius) {
    return wrap(parameters_first, [radius](BoxedPiece inner, const NodeId& parent) {
        const auto services = piece_services();
        const NodeId node =
            append_container(parent, services->resolve_corner_radius(radius, 0.0, 0.0), std::make_shared<FillLayout>());
        // The hook needs the container's id, so it follows the append, and it is in place before
        // the wrapped piece is built inside.
        services->register_background_hook(node, radius);
        build_boxed_piece(std::move(inner), node);
        return node;
    });
}

// A width limit's node, laid out by `Limit` over a shared cell a bound width
// writes (read as given: a NaN rewrites on every run).
template <class Limit>
Wrapper width_limit(ValueSource<double> width) {
    return wrap(parameters_first, [width = std::move(width)](BoxedPiece inner, const NodeId& parent) {
        // Unlike a side in size, the width is not cleaned up: a negative or infinite value reaches
        // the layout as it is.
        const double applied = current(width);
        auto cell = make_shared_cell(applied);
        const NodeId node = append_layout_child(parent, std::make_shared<Limit>(cell), LayoutParams{}, false);
        build_boxed_piece(std::move(inner), node);
        if (const auto* source = bound_of(width)) {
            reactive::create_binding_effect([source = *source] { return (*source)(); },
                                            [cell, node](double next) {
                                                *cell->write() = next;
                                                mark_needs_layout(node);
                                            },
                                            applied);
        }
        return node;
    });
}

Wrapper max_width(ValueSource<double> width) { return width_limit<MaxWidthLayout>(std::move(width)); }

Wrapper min_width(ValueSource<double> width) { return width_limit<MinWidthLayout>(std::move(width)); }

Wrapper context_menu(ContextMenuProvider menu) {
    return wrap(wrapped_first, [menu = std::move(menu)](BoxedPiece inner, const NodeId& parent) {
        const NodeId holder = append_layout_child(parent, std::make_shared<FirstChildLayout>(), LayoutParams{}, false);
        // The menu needs two nodes: the holder added above and the content built inside it. Both
        // must exist before the menu is attached.
        const NodeId node = build_boxed_piece(std::move(inner), holder);
        piece_services()->attach_context_menu(holder, node, menu);
        with_tree([&](TreeHost& tree) { tree.copy_node_flag(holder, node); });
        // The content node is returned rather than the holder, so modifiers applied outside, such
        // as enabled or on_tap, reach the content itself.
        return node;
    });
}

Wrapper enabled(FlagValue flag) {
    return wrap(wrapped_first, [flag = std::move(flag)](BoxedPiece inner, const NodeId& parent) {
        // No node is added here. The flag is applied to the wrapped piece's own node, so that
        // piece has to be built first. A fixed true then leaves the node untouched.
        const NodeId node = build_boxed_piece(std::move(inner), parent);
        if (const auto* source = bound_of(flag)) {
            // Unseeded: its first run, right here, applies the flag once; applying
            // it at the build as well would end hovers twice.
            reactive::create_binding_effect([source = *source] { return (*source)(); },
                                            [node](bool enabled) { apply_enabled(node, enabled); });
        } else if (!current(flag)) {
            apply_enabled(node, false);
        }
        return node;
    });
}

Wrapper on_tap(HandlerBody body) {
    return wrap(wrapped_first, [body = std::move(body)](BoxedPiece inner, const NodeId& parent) mutable {
        const NodeId node = build_boxed_piece(std::move(inner), parent);
        with_tree([&](TreeHost& tree) { tree.enable_gesture(node, GestureKind::Tap); });
        // The body is moved into the node, which uses up the capture.
        attach_event_handler(node, std::move(body));
        return node;
    });
}

// A wrapper that builds its piece, then hands the node and `value` to one of the
// piece services.
template <class T>
Wrapper with_service(T value, std::function<void(NodeId, T)> PieceServices::*service) {
    // The service is a pointer to a std::function member of PieceServices, so one wrapper serves
    // several services. That member must be set by the time the piece is built, since calling an
    // empty std::function throws. The value is moved out to it.
    return wrap(wrapped_first, [value = std::move(value), service](BoxedPiece inner, const NodeId& parent) mutable {
        const NodeId node = build_boxed_piece(std::move(inner), parent);
        (piece_services().get()->*service)(node, std::move(value));
        return node;
    });
}

Wrapper toolbar(BoxedProps source) { return with_service(std::move(source), &PieceServices::install_toolbar); }

Wrapper searchable(BoxedProps config) { return with_service(std::move(config), &PieceServices::add_search_field); }

Wrapper accessibility_label(std::function<std::string()> label) {
    // The callable itself is handed over, not its text; it is not called here.
    return with_service(std::move(label), &PieceServices::set_accessibility_label);
}

Wrapper tree_row(BoxedProps row) { return with_service(std::move(row), &PieceServices::decorate_tree_row); }

OnBuilt element_id(ElementId id) {
    // The id is captured but not consumed, so the callback can be run on more than one node.
    return [id = std::move(id)](NodeId inner) { set_element_id_on_pair(inner, id.text); };
}

OnBuilt bound_element_id(const ElementIdDecl& decl, reactive::Signal<std::string> key) {
    // A signal gone with its scope ends the id's updates quietly: the row it keys
    // may outlive the selection it shows.
    return bound_element_id(decl, bound<std::optional<std::string>>([key] { return key.try_get(); }));
}

OnBuilt bound_element_id(const ElementIdDecl& decl, Bound<std::optional<std::string>> key) {
    // The declaration is captured by reference here and again in the effect, so it must outlive
    // both the callback and the effect. The key is copied into the effect.
    return [&decl, key = std::move(key)](NodeId inner) {
        // The id set last, not the key read last: a key that goes and comes back
        // unchanged sets nothing.
        auto last = std::make_shared<Guarded<std::optional<std::string>>>();
        reactive::create_effect(
            [&decl, key, inner, last] {
                // This tracked read is what makes the effect run again. With no key the id already
                // set is kept: keys "a", none, "a" set the id once.
                const std::optional<std::string> read = (*key)();
                if (!read) return;
                std::string text = keyed_element_id(decl, *read).text;
                // The comparison is between finished ids, not keys. On the first run there is no
                // previous id, so the id is set. The read guard ends with this statement, before
                // last is written below.
                if (const auto previous = last->read(); *previous && **previous == text) return;
                // Untracked, so that whatever setting the id may read does not become a dependency
                // of this effect; the key stays its trigger.
                reactive::untrack([&] { set_element_id_on_pair(inner, text); });
                *last->write() = std::move(text);
            },
            reactive::binding_priority);
    };
}

}  // namespace modifier
}  // namespace yat::core
