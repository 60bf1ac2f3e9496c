// The layout of the navigation split view ("yat.nav" nodes).
//
// A native split control positions the sidebar, the content and the optional
// inspector itself; this layout only decides each pane's width from the display
// mode and the cells the navigation piece keeps current (it only reads them).
// Mode 0 (split): sidebar 240, inspector its width, content what is left less a
// 1.0 gap; mode 1 (stacked): every pane the full width; mode 2 or more (tabs):
// sidebar 240, inspector its width, content the full width. A pane listed in the
// size overrides gets exactly that size. Children are not flattened, and are
// placed unmirrored: the native control handles right-to-left order.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "yat/core/layout/protocol.hpp"

namespace yat::core {

using PaneSizes = std::unordered_map<NodeId, Size>;

// The state the navigation piece shares with the layout.
struct SplitViewState {
    SharedCell<PaneSizes> size_overrides;
    SharedCell<std::uint8_t> mode;
    SharedCell<NodeId> sidebar;    // none: no sidebar pane
    SharedCell<NodeId> inspector;  // none: no inspector pane
    SharedCell<bool> inspector_shown;
    double inspector_width = 300.0;
};

// Mode 1, no sidebar or inspector, inspector shown.
SplitViewState new_nav_layout_state(SharedCell<PaneSizes> size_overrides, double inspector_width = 300.0);

class SplitViewLayout final : public Layout {
public:
    static constexpr double sidebar_width = 240.0;

    explicit SplitViewLayout(SplitViewState state) : state_(std::move(state)) {}

    // The proposal, 480 × 640 where it is open; children are not measured.
    Size measure(LayoutChildren& cx, std::span<const NodeId> children, Proposal proposal) const override;
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override;
    // The panes' widths follow cells the navigation piece writes.
    bool places_by_unmarked_state() const override { return true; }

    const SplitViewState& state() const noexcept { return state_; }

private:
    SplitViewState state_;
};

}  // namespace yat::core
