// The small leaves: `Button` ("yat.button"), `Progress` ("yat.progress"), the
// divider ("yat.divider") and the empty layout node ("yat.layout" without
// content).
//
// Each reads its inputs once without subscribing, creates one node and binds only
// the inputs that are computed. A button's press runs its action only while
// `enabled` answers true at that moment, whatever the node was created with; a
// progress value is clamped to [0, 1] (NaN gives 0). A vertical divider is
// measured by its native line with the proposal's sides exchanged. An empty
// layout node is flexible: a stack holding it takes the whole length it is
// offered, so pairs of them centre what sits between.
//
//     Button save(localized(LocalizedText("yat_settings_save")));
//     save.action = std::make_shared<const std::function<void()>>([] { save_now(); });
//
// UI thread only.
#pragma once

#include <optional>

#include "yat/core/layout/protocol.hpp"
#include "yat/core/piece/modifiers.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/spec/menu_entry.hpp"

namespace yat::pieces {

using ImageChoice = ValueSource<std::optional<spec::MenuImage>>;

struct Button final : core::Piece {
    explicit Button(TextSource title_) : title(std::move(title_)) {}

    TextSource title;
    ImageChoice image = std::optional<spec::MenuImage>();  // none: a title-only button
    core::ButtonStyle style;
    std::optional<ColorSource> tint;  // present: the tinted look instead of `style`
    bool icon_only = false;           // with an image: no title shown
    FlagSource enabled = true;
    FlagSource prominent = false;
    core::SharedAction action;

    NodeId build(const NodeId& parent) override;
};

struct Progress final : core::Piece {
    std::optional<FractionSource> value;  // none: indeterminate
    FlagSource animating = false;         // indeterminate only
    bool large = false;                   // indeterminate only

    NodeId build(const NodeId& parent) override;
};

// A line across the width (`vertical` false) or down the height.
//
// The native divider only knows a horizontal line: a vertical one asks it with
// the proposal turned and turns the answer back.
class VerticalDividerLayout final : public core::Layout {
public:
    core::Size measure(core::LayoutChildren& cx, std::span<const NodeId> children,
                       core::Proposal proposal) const override;
    void place(core::LayoutChildren& cx, std::span<const NodeId> children, core::Rect rect) const override;
};
NodeId divider(bool vertical, const NodeId& parent);

// A flexible "yat.layout" node that shows its first child, if any.
NodeId empty_layout_node(const NodeId& parent);

}  // namespace yat::pieces
