#include "yat/core/dispatch_handoffs.hpp"

namespace yat::core::handoff {

// The image module is not built yet: results are dropped.
void release_deferred_images() {}
void deliver_image_result(std::uint64_t, ImageResult) {}
void complete_image_data(std::uint64_t, std::optional<std::vector<std::uint8_t>>) {}
void complete_image_encoded(std::uint64_t, std::optional<std::vector<std::uint8_t>>) {}

}  // namespace yat::core::handoff
