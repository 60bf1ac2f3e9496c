// Image handles whose release found the tree busy wait in a queue until the
// dispatcher hands them back.
#include "yat/core/automation/element_lookup.hpp"

#include <utility>

#include "image/image_group.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

void queue_image_release(std::uint64_t image) { image_group().pending_image_releases.write()->push_back(image); }

std::vector<std::uint64_t> take_image_releases() {
    return std::exchange(*image_group().pending_image_releases.write(), {});
}

namespace handoff {

// Handles whose release found the tree busy: released now, or queued again while
// it still is.
void release_deferred_images() {
    std::vector<std::uint64_t> handles = take_image_releases();
    if (handles.empty()) return;
    auto borrow = TreeBorrow::try_take();
    for (std::uint64_t image : handles) {
        if (borrow) borrow->tree().release_image(image);
        else queue_image_release(image);
    }
}

}  // namespace handoff

}  // namespace yat::core
