/*
 * Batches nodes waiting for layout: the first one added posts a flush, later ones join it, and the
 * flush empties the set so that the next addition posts again.
 */
#include "yat/winui/state/relayout.hpp"

#include "yat/core/tree_access/with_tree.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/state/posters.hpp"

namespace yat::winui {

void text_field_size_body(std::uint64_t node) {
    if (add_pending_relayout(node)) winui_main_poster([] { pending_relayout_flush(); });
}

void pending_relayout_flush() { relayout_live_nodes(take_pending_relayout()); }

void relayout_live_nodes(const std::vector<std::uint64_t>& nodes) {
    (void)core::try_with_tree([&](core::TreeHost& tree) {
        for (std::uint64_t key : nodes) {
            const core::NodeId node = core::NodeId::from_bits(key);
            // A node may have left the tree since it was queued.
            if (tree.contains(node)) tree.mark_needs_layout(node);
        }
        tree.layout_if_needed();
    });
}

}  // namespace yat::winui
