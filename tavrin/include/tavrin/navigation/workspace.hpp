// The workspace's navigation split view ("nav"): the sidebar, the item list of the
// selected view in the content column (370 wide) and the selected item's editor
// or placeholder in the detail column; where the toolkit has no content column the
// row's page holds the item list and the editor side by side. The Tools pages
// replace both columns while their item is selected.
//
// Selecting a sidebar row is `Scene::select_view` (the view shown already keeps
// its selected item and search); the detail column stays open while an item is
// selected, and closing it clears the selection. UI thread only.
#pragma once

#include <functional>
#include <optional>

#include "tavrin/navigation/sidebar.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/core/piece/piece.hpp"

namespace tavrin {

// What the split view shows beside the sidebar for a view's key.
struct WorkspaceColumns {
    std::function<yat::core::BoxedPiece()> item_list;  // the content column
    std::function<yat::core::BoxedPiece()> detail;     // the detail column
};

// The split view with element id "nav", filling the space in both directions.
yat::core::BoxedPiece workspace_split_view(const Scene& scene, WorkspaceColumns columns, ToolPages pages,
                                           std::optional<yat::pieces::NavItem> settings);

}  // namespace tavrin
