// Forms: labelled controls whose labels share one column.
//
// A `Form` provides a `FormColumn` to what it builds; each `FormRow` inside puts
// its label at the trailing edge of that column, 12 points before its control,
// and stacks the label above the control (6 points apart) when the control does
// not fit beside it (0.5 points of tolerance). The column only grows: after a wide
// label was measured, narrower rows keep the wider column until the form is
// rebuilt. A row outside a form aligns on its own label. The row also gives its
// control the label as accessible name unless the control has one.
//
//     Form form = form_of(SectionCard(FormRow(localized(name_key), text_field), ...), ...);
//
// UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "yat/core/layout/protocol.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/containers/stack.hpp"
#include "yat/pieces/sources/value_source.hpp"

namespace yat::pieces {

// The widest label width measured so far among one form's rows.
struct FormColumn {
    double width = 0.0;
};

struct Form final : core::Piece {
    explicit Form(core::BoxedPiece content_) : content(std::move(content_)) {}
    core::BoxedPiece content;
    NodeId build(const NodeId& parent) override;  // the content's node
};

// A form whose content is its sections (section cards), 16 apart in a column.
Form sections_form(std::vector<core::BoxedPiece> sections);
template <class... S>
Form form_of(S&&... sections) {
    return sections_form(stack_children(std::forward<S>(sections)...));
}

struct FormRow final : core::Piece {
    FormRow(TextSource label_, core::BoxedPiece control_) : label(std::move(label_)), control(std::move(control_)) {}
    TextSource label;
    core::BoxedPiece control;
    NodeId build(const NodeId& parent) override;  // the row's layout node
};

// Gives the control the label as accessible name, following a computed label,
// unless the control already has a name.
void label_form_control(NodeId control, TextSource label);

// The row node's layout over its first two children, the label and the control.
class FormRowLayout final : public core::Layout {
public:
    explicit FormRowLayout(std::shared_ptr<FormColumn> column) : column_(std::move(column)) {}
    core::Size measure(core::LayoutChildren& cx, std::span<const NodeId> children,
                       core::Proposal proposal) const override;
    void place(core::LayoutChildren& cx, std::span<const NodeId> children, core::Rect rect) const override;
    std::optional<double> baseline(core::LayoutChildren& cx, std::span<const NodeId> children, double width,
                                   double height) const override;

private:
    // Raises the column to the label's width; answers the column width to use.
    double column_for(double label_width) const;
    std::shared_ptr<FormColumn> column_;
};

}  // namespace yat::pieces
