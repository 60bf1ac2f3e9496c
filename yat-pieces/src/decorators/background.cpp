/*
 * Wraps a piece in a container that draws its fill, border, shadow and corners. A fractional
 * corner radius depends on the laid-out size, so the size observer and the background binding
 * share a pair of cells: the observer records the size, the binding records the background, and
 * each resolves its update from its own new value and the other's latest one. The container is
 * built first with a zero size and corrected once layout reports a real one.
 */
#include "yat/pieces/decorators/background.hpp"

#include <cmath>
#include <memory>

#include "yat/base/guarded.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/layout/size_callbacks.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

core::ContainerProps Background::resolve(double width, double height, bool clip) const {
    const bool fractional = corner_radius.kind == CornerRadius::Kind::Fraction;
    double radius = 0.0;
    if (fractional) {
        const double shorter = std::fmin(width, height);  // one side NaN: the other
        double half = shorter * 0.5;
        // The negated test also catches NaN, which happens when both sides are NaN.
        if (!(half > 0.0)) half = 0.0;
        radius = clamp_fraction(corner_radius.value) * half;
    } else {
        radius = corner_radius.value > 0.0 ? corner_radius.value : 0.0;
    }
    core::ContainerProps props;
    props.shadow = shadow;
    props.border = border;
    props.corner_radius = radius;
    props.background = fill;
    props.rounded_corners = corners;
    props.chrome = core::ContainerChrome::None;
    // A shadow rules out the clip that rounding would bring; only the caller's own flag still
    // clips. A fractional radius counts even while it is 0, so clipping does not depend on the
    // size.
    props.clip = clip || (!shadow && (radius > 0.0 || fractional));
    return props;
}

namespace {

struct LaidOutSize {
    double width = 0.0;
    double height = 0.0;
};

// Shared by the size observer and the binding.
struct BackgroundCells {
    explicit BackgroundCells(Background current) : background(std::move(current)) {}
    Guarded<LaidOutSize> size;
    Guarded<Background> background;
};

// A change of exactly 0.25 does not count as a move, while a NaN difference does, since its
// comparison is false.
bool moved(double now, double before) { return !(std::fabs(now - before) <= 0.25); }

core::BoxedProps whole(core::ContainerProps props) {
    return core::BoxedProps::make(core::ContainerUpdate(core::container_update::Whole{std::move(props)}));
}

core::SharedSizeCallback size_observer(std::shared_ptr<BackgroundCells> cells, bool clip) {
    return std::make_shared<const core::SizeCallback>(
        [cells = std::move(cells), clip](double width, double height) -> std::optional<core::BoxedProps> {
            {
                // The size is stored only after a move, so small steps add up against the last
                // stored value: two steps of 0.2 make 0.4 and pass. The inner block releases this
                // guard before the background is read.
                auto size = cells->size.write();
                if (!moved(width, size->width) && !moved(height, size->height)) return std::nullopt;
                *size = LaidOutSize{width, height};
            }
            // The binding is storing a new background; its own write resolves with
            // the size just recorded.
            if (cells->background.borrow_count() < 0) return std::nullopt;
            auto current = cells->background.read();
            // An absolute radius needs no update from the size, but the size is already recorded
            // in case a fractional background is bound later.
            if (current->corner_radius.kind == CornerRadius::Kind::Absolute) return std::nullopt;
            return whole(current->resolve(width, height, clip));
        });
}

}  // namespace

core::Wrapper background(BackgroundSource source, bool clip) {
    return core::make_wrapper([source = std::move(source), clip](core::BoxedPiece inner, const NodeId& parent) {
        Background first = read_untracked(source);
        const core::ContainerProps props = first.resolve(0.0, 0.0, clip);
        const NodeId node = core::append_child_with_handlers(parent, "yat.container", core::PropsRef::of(props),
                                                             std::make_shared<core::FillLayout>(),
                                                             core::LayoutParams{}, false);
        core::build_boxed_piece(std::move(inner), node);

        auto cells = std::make_shared<BackgroundCells>(first);
        const auto* closure = std::get_if<Bound<Background>>(&source);
        // A computed background may turn fractional later, so it gets the observer even if the
        // first one is absolute.
        if (first.corner_radius.kind == CornerRadius::Kind::Fraction || closure) {
            core::set_node_layout(node, size_observer(cells, clip));
            reactive::on_cleanup([node] { core::clear_node_layout(node); });
        }
        if (closure) {
            bind_value_seeded(std::move(first), [closure = *closure] { return (*closure)(); },
                              [node, cells, clip](const Background& next) {
                                  *cells->background.write() = next;
                                  core::ContainerProps resolved;
                                  {
                                      // Both read guards are gone before the tree is entered, so a
                                      // size callback run from there can take its own.
                                      const LaidOutSize size = *cells->size.read();
                                      resolved = cells->background.read()->resolve(size.width, size.height, clip);
                                  }
                                  core::with_tree([&](core::TreeHost& tree) {
                                      tree.update_props(node, whole(std::move(resolved)), false);
                                  });
                              });
        }
        return node;
    });
}

}  // namespace yat::pieces
