#include "yat/core/dispatch_handoffs.hpp"
#include "yat/core/lookups.hpp"
#include "yat/core/with_tree.hpp"

namespace yat::core::handoff {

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

// The answers themselves go to the image module (src/image).

}  // namespace yat::core::handoff
