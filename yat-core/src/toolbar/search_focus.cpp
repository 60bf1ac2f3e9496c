/*
 * Moves focus to the frontmost window's toolbar search item through a tree update, or returns
 * false when that window has none.
 */
#include "yat/core/toolbar.hpp"
#include "yat/core/toolbar_registry.hpp"
#include "yat/core/windows.hpp"
#include "yat/core/with_tree.hpp"

namespace yat::core {

bool focus_toolbar_search() {
    const NodeId window = frontmost_window();
    if (!window_has_search_item(window)) return false;
    with_tree([&](TreeHost& tree) { tree.update_toolbar(window, {"yat::search", spec::ToolbarUpdate::FocusItem{}}); });
    return true;
}

}  // namespace yat::core
