// Containers over boxed children, compiled once into the library: `BoxedStack`
// (a row or column of children), `InsetContainer` (a leading strip kept free,
// its width read at every layout pass) and the row content builder of lists,
// which builds each row's content in a scope of its own.
//
//     BoxedStack column;
//     column.children = std::move(rows);
//     column.spacing = 8;
//     const NodeId node = column.build(parent);
//
// The inset's value cell is shared with whoever sets it; a change takes effect at
// the next layout pass and does not ask for one. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "yat/core/layout/protocol.hpp"
#include "yat/core/layout/stack_layout.hpp"
#include "yat/core/piece/piece.hpp"

namespace yat::pieces {

// The stack container: the one build of every column and row of children. It
// creates the "yat.container" node with the default look and a stack layout, then
// builds the children under it in order. Nothing about it is reactive.
struct Container {
    std::vector<core::BoxedPiece> children;
    double spacing = 0.0;
    core::StackAlignment alignment = core::StackAlignment::start;
    core::StackAxis axis = core::StackAxis::vertical;

    static NodeId build(Container props, const NodeId& parent);
};

// The container over boxed children as a piece.
struct BoxedStack final : core::Piece {
    std::vector<core::BoxedPiece> children;  // built in order
    double spacing = 0.0;
    core::StackAxis axis = core::StackAxis::vertical;
    core::StackAlignment alignment = core::StackAlignment::start;  // across the axis

    NodeId build(const NodeId& parent) override;  // the container's node
};

struct InsetContainer final : core::Piece {
    core::SharedCell<double> value;
    core::BoxedPiece child;
    double factor = 1.0;  // the inset is value × factor

    NodeId build(const NodeId& parent) override;
};

// The inset container's layout: the child gets what the inset leaves.
class InsetLayout final : public core::Layout {
public:
    InsetLayout(core::SharedCell<double> value, double factor) : value_(std::move(value)), factor_(factor) {}
    core::Size measure(core::LayoutChildren& cx, std::span<const NodeId> children,
                       core::Proposal proposal) const override;
    void place(core::LayoutChildren& cx, std::span<const NodeId> children, core::Rect rect) const override;

private:
    double inset() const { return *value_->read() * factor_; }
    core::SharedCell<double> value_;
    double factor_;
};

// A row's content as a list mounts it: the scope it was built in, and what to do
// when the row goes (nothing, for content built by `row_content_builder`).
struct RowMount {
    ScopeKey scope;
    std::shared_ptr<const std::function<void()>> remove;
};
using RowContent = std::shared_ptr<const std::function<core::BoxedPiece()>>;
using RowBuilder = std::function<RowMount(const NodeId& parent)>;

// Each call builds the content under the parent in a new child scope of the
// current owner.
RowBuilder row_content_builder(RowContent content);
// The same, callable once; the content closure is released after the call.
std::move_only_function<RowMount(const NodeId& parent)> row_content_builder_once(RowContent content);

}  // namespace yat::pieces
