/*
 * Builds a canvas node of fixed size and keeps its drawing current. An effect runs the caller's
 * drawing function and hands the resulting commands to the tree. The resize handler and the effect
 * share a trigger, so a new size leads to a new drawing, as does a change in a reactive value that
 * the drawing function reads.
 */
#include "yat/pieces/leaves/canvas.hpp"

#include <memory>
#include <span>
#include <utility>

#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/trigger.hpp"

namespace yat::pieces {
namespace {

// Whatever it is offered, a canvas takes its own size.
class FixedCanvasLayout final : public core::Layout {
public:
    explicit FixedCanvasLayout(core::Size size) : size_(size) {}
    core::Size measure(core::LayoutChildren&, std::span<const NodeId>, core::Proposal) const override { return size_; }
    void place(core::LayoutChildren&, std::span<const NodeId>, core::Rect) const override {}

private:
    core::Size size_;
};

class CanvasPiece final : public core::Piece {
public:
    CanvasPiece(core::Size size, CanvasDraw draw) : size_(size), draw_(std::move(draw)) {}

    // Moves `draw_` into the effect, so a piece can be built only once.
    NodeId build(const NodeId& parent) override {
        const NodeId node = core::append_child_with_handlers(parent, "yat.canvas", core::PropsRef{},
                                                             std::make_shared<FixedCanvasLayout>(size_),
                                                             core::LayoutParams{}, false);
        const reactive::Trigger redraw = reactive::create_trigger();
        core::attach_event_handler(node, core::canvas_resize_handler(redraw));
        reactive::create_binding_effect(
            [node, redraw, draw = std::move(draw_)] {
                // Tracking the trigger here makes this function run again when the resize handler
                // fires it.
                redraw.track();
                const std::optional<core::Rect> frame =
                    core::with_tree([&](core::TreeHost& tree) { return tree.frame(node); });
                // A node without a frame yet gives `nullopt`, so the drawing function has to cope
                // with an unknown size. It is not given the requested size in its place.
                return draw(frame ? std::optional(core::Size{frame->width, frame->height}) : std::nullopt);
            },
            [node](const std::vector<spec::CanvasCommand>& commands) {
                core::with_tree([&](core::TreeHost& tree) { tree.update_canvas(node, commands); });
            });
        return node;
    }

private:
    core::Size size_;
    CanvasDraw draw_;
};

}  // namespace

core::BoxedPiece canvas(core::Size size, CanvasDraw draw) {
    return std::make_unique<CanvasPiece>(size, std::move(draw));
}

}  // namespace yat::pieces
