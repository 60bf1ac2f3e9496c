/*
 * Lays out labelled form rows so that their labels share one column. A form provides the column
 * through a child scope, and rows built inside find it there and pass it to their layout. Each row
 * puts the control beside its label if it fits and below it otherwise; measure, place and baseline
 * repeat that test and must agree on it, or a row would be placed in a shape it was not measured
 * for. The label text also becomes the control's accessible name unless it has one.
 */
#include "yat/pieces/forms/form.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

namespace {

constexpr double label_gap = 12.0;
constexpr double stacked_gap = 6.0;
constexpr double fit_tolerance = 0.5;
constexpr double section_gap = 16.0;

void set_accessible_name(NodeId node, const std::string& name) {
    core::with_tree([&](core::TreeHost& tree) {
        spec::AccessibilityPatch patch;
        patch.label = name;
        tree.set_accessibility(node, std::move(patch));
    });
}

core::Size natural(core::LayoutChildren& cx, NodeId child) { return cx.measure_child(child, core::Proposal{}); }
core::Size at_width(core::LayoutChildren& cx, NodeId child, double width) {
    return cx.measure_child(child, core::Proposal{width, std::nullopt});
}
// The gap comes off as well, and the result never drops below 0: a width of 300 with a column of
// 80 leaves 208, while a width of 50 leaves 0.
double room_beside(double width, double column) { return std::fmax(width - column - label_gap, 0.0); }

}  // namespace

NodeId Form::build(const NodeId& parent) {
    // The column lives in a scope of its own, so separate forms do not share one. The content must
    // be built with that scope as owner for its rows to find the column.
    const ScopeKey scope = reactive::create_child_scope();
    reactive::provide_context(scope, std::make_shared<FormColumn>());
    return reactive::with_owner(scope, [&] { return core::build_boxed_piece(std::move(content), parent); });
}

Form sections_form(std::vector<core::BoxedPiece> sections) {
    auto column = std::make_unique<BoxedStack>();
    column->children = std::move(sections);
    column->spacing = section_gap;
    return Form(std::move(column));
}

NodeId FormRow::build(const NodeId& parent) {
    // A copy is kept because the label is moved into its piece below and is needed again for the
    // accessible name.
    TextSource text = label;
    auto column = reactive::use_context<FormColumn>();
    const NodeId row =
        core::append_layout_child(parent, std::make_shared<FormRowLayout>(std::move(column)), core::LayoutParams{}, false);
    // The layout takes the first child as the label and the second as the control, so this build
    // order must stay.
    core::build_boxed_piece(std::make_unique<Label>(std::move(label)), row);
    const NodeId node = core::build_boxed_piece(std::move(control), row);
    label_form_control(node, std::move(text));
    return row;
}

void label_form_control(NodeId control, TextSource label) {
    const auto record = core::spec_snapshot_of(control);
    // A label already set on the control wins, and then no binding is made either.
    if (record && record->label) return;
    set_accessible_name(control, read_untracked(label));
    bind_text_to_node(std::move(label), control,
                      [](NodeId node, const std::string& name) { set_accessible_name(node, name); });
}

// The shared column only grows, even though the method is const. Labels of 60, 90 and 70 get 60,
// 90 and 90 in turn, and the first row gets 90 the next time it asks. Outside a form, the row uses
// its own label's width.
double FormRowLayout::column_for(double label_width) const {
    if (!column_) return label_width;
    if (label_width > column_->width) column_->width = label_width;
    return column_->width;
}

core::Size FormRowLayout::measure(core::LayoutChildren& cx, std::span<const NodeId> children,
                                  core::Proposal proposal) const {
    if (children.size() < 2) return {};
    const NodeId label = children[0];
    const NodeId control = children[1];
    const core::Size l = natural(cx, label);
    if (proposal.width) {
        // The fit test uses the row's own label, not the shared column. With a width of 300 and a
        // label of 80 the room is 208, so a control that measures 240 goes below: label height 20,
        // gap 6 and control height 30 make 56. A stacked row returns before it can widen the
        // column.
        const double room = room_beside(*proposal.width, l.width);
        if (at_width(cx, control, room).width > room + fit_tolerance) {
            const core::Size c = at_width(cx, control, *proposal.width);
            return {*proposal.width, l.height + stacked_gap + c.height};
        }
    }
    const double column = column_for(l.width);
    const core::Size c =
        proposal.width ? at_width(cx, control, room_beside(*proposal.width, column)) : natural(cx, control);
    double width = column + label_gap + c.width;
    double height = std::fmax(l.height, c.height);
    const auto label_baseline = cx.child_baseline(label, l.width, l.height);
    const auto control_baseline = cx.child_baseline(control, c.width, c.height);
    if (label_baseline && control_baseline) {
        // Aligned baselines can need more height than either child: a label 20 high with its
        // baseline at 15 and a control 24 high with its baseline at 10 need 15 above and 14 below,
        // so 29.
        const double top = std::fmax(*label_baseline, *control_baseline);
        const double bottom = std::fmax(l.height - *label_baseline, c.height - *control_baseline);
        height = std::fmax(height, top + bottom);
    }
    // The row takes the full width offered and grows past it if the content is wider.
    if (proposal.width) width = std::fmax(*proposal.width, width);
    return {width, height};
}

void FormRowLayout::place(core::LayoutChildren& cx, std::span<const NodeId> children, core::Rect rect) const {
    if (children.size() < 2) return;
    const NodeId label = children[0];
    const NodeId control = children[1];
    const bool fills = cx.child_params(control).fills_width != 0;
    const core::Size l = natural(cx, label);
    double room = room_beside(rect.width, l.width);
    if (at_width(cx, control, room).width > room + fit_tolerance) {
        const core::Size c = at_width(cx, control, rect.width);
        cx.place_child(label, core::Rect{0.0, 0.0, std::fmin(l.width, rect.width), l.height});
        cx.place_child(control, core::Rect{0.0, l.height + stacked_gap, fills ? rect.width : std::fmin(c.width, rect.width),
                                           c.height});
        return;
    }
    const double column = column_for(l.width);
    room = room_beside(rect.width, column);
    const core::Size c = at_width(cx, control, room);
    // Centring each child on its own holds only if one of the baselines is missing.
    double label_y = std::fmax((rect.height - l.height) * 0.5, 0.0);
    double control_y = std::fmax((rect.height - c.height) * 0.5, 0.0);
    const auto label_baseline = cx.child_baseline(label, l.width, l.height);
    const auto control_baseline = cx.child_baseline(control, c.width, c.height);
    if (label_baseline && control_baseline) {
        const double top = std::fmax(*label_baseline, *control_baseline);
        const double content = top + std::fmax(l.height - *label_baseline, c.height - *control_baseline);
        // Spare height is split evenly around the aligned pair. In a rect 33 high, the children
        // from the measuring example get 2 extra, so the label sits at 2, the control at 7, and
        // both baselines at 17.
        const double extra = std::fmax((rect.height - content) * 0.5, 0.0);
        label_y = top - *label_baseline + extra;
        control_y = top - *control_baseline + extra;
    }
    // Labels end at the column's right edge: in a column of 90, a label 60 wide starts at 30 and
    // the control at 102.
    cx.place_child(label, core::Rect{std::fmax(column - l.width, 0.0), label_y, l.width, l.height});
    cx.place_child(control,
                   core::Rect{column + label_gap, control_y, fills ? room : std::fmin(c.width, room), c.height});
}

std::optional<double> FormRowLayout::baseline(core::LayoutChildren& cx, std::span<const NodeId> children, double width,
                                              double) const {
    if (children.size() < 2) return std::nullopt;
    const NodeId label = children[0];
    const NodeId control = children[1];
    const core::Size l = natural(cx, label);
    const double room = room_beside(width, l.width);
    // In a stacked row the label sits at the top, so its baseline serves for the row.
    if (at_width(cx, control, room).width > room + fit_tolerance) return cx.child_baseline(label, l.width, l.height);
    const double column = column_for(l.width);
    const core::Size c = at_width(cx, control, room_beside(width, column));
    const auto label_baseline = cx.child_baseline(label, l.width, l.height);
    const auto control_baseline = cx.child_baseline(control, c.width, c.height);
    if (!label_baseline || !control_baseline) return std::nullopt;
    return std::fmax(*label_baseline, *control_baseline);
}

}  // namespace yat::pieces
