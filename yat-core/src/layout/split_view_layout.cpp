/*
 * Sizes the panes of a split view from shared state cells that hold the mode, the sidebar and
 * inspector nodes and any size overrides. Placement reads the cells on each pass, so a change
 * shows up at the next one. Children are all placed at the origin, as only their sizes are decided
 * here.
 */
#include "yat/core/layout/split_view_layout.hpp"

namespace yat::core {

// Starts in mode 1 with neither a sidebar nor an inspector known, so until the cells change a
// child without an override gets the full width.
SplitViewState new_nav_layout_state(SharedCell<PaneSizes> size_overrides, double inspector_width) {
    return SplitViewState{
        .size_overrides = std::move(size_overrides),
        .mode = make_shared_cell<std::uint8_t>(1),
        .sidebar = make_shared_cell(NodeId::none()),
        .inspector = make_shared_cell(NodeId::none()),
        .inspector_shown = make_shared_cell(true),
        .inspector_width = inspector_width,
    };
}

Size SplitViewLayout::measure(LayoutChildren&, std::span<const NodeId>, Proposal p) const {
    return {p.width.value_or(480.0), p.height.value_or(640.0)};
}

void SplitViewLayout::place(LayoutChildren& cx, std::span<const NodeId> children, Rect r) const {
    const std::uint8_t mode = *state_.mode->read();
    const NodeId sidebar = *state_.sidebar->read();
    const NodeId inspector = *state_.inspector->read();
    const bool shown = *state_.inspector_shown->read();
    const double w = r.width;

    // The inspector takes room from the content only in mode 0, and only when it exists and is
    // shown.
    const double inspector_extra = (mode == 0 && !inspector.is_none() && shown) ? state_.inspector_width : 0.0;
    // With a width of 1000, a sidebar of 200 and an inspector of 250, the content gets 549; a view
    // too narrow gives 0.
    const double content_width = clamp0(w - sidebar_width - inspector_extra - 1.0);

    for (NodeId child : children) {
        std::optional<Size> overridden;
        {
            // The inner block ends the read borrow before the child is placed.
            auto overrides = state_.size_overrides->read();
            if (auto it = overrides->find(child); it != overrides->end()) overridden = it->second;
        }
        // An override replaces both sides and goes before the mode and the pane's role.
        if (overridden) {
            cx.place_child_unmirrored(child, Rect{0, 0, overridden->width, overridden->height});
            continue;
        }
        const bool is_sidebar = !sidebar.is_none() && child == sidebar;
        const bool is_inspector = !inspector.is_none() && child == inspector;
        double width = w;
        if (mode != 1 && is_sidebar)
            width = sidebar_width;
        else if (mode != 1 && is_inspector)
            width = state_.inspector_width;
        else if (mode == 0)
            width = content_width;
        // In modes other than 0 a child that is neither pane keeps the full width.
        cx.place_child_unmirrored(child, Rect{0, 0, width, r.height});
    }
}

}  // namespace yat::core
