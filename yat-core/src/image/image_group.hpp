// The image module's state in the core record.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/image/image_requests.hpp"

namespace yat::core {

struct ImageGroup {
    // Native image handles whose release waits until the tree is free.
    Guarded<std::vector<std::uint64_t>> pending_image_releases;
    // Pending requests by id, one table per kind.
    Guarded<std::unordered_map<std::uint64_t, PendingImageRequest<ImageResult>>> pending_loads;
    Guarded<std::unordered_map<std::uint64_t, PendingImageRequest<ImageBytes>>> pending_pixels;
    Guarded<std::unordered_map<std::uint64_t, PendingImageRequest<ImageResult>>> pending_drawings;
    Guarded<std::unordered_map<std::uint64_t, PendingImageRequest<ImageBytes>>> pending_fourth;
    std::uint64_t next_image_id_a = 1;  // loads (their ids name the native images)
    std::uint64_t next_image_id_b = 1;  // pixel reads
    std::uint64_t next_drawing_id = 1;
    // Capability bytes asked of the tree on first need; 2 in the first: not asked.
    std::array<std::uint8_t, 3> image_support{2, 2, 2};
};

ImageGroup& image_group();

}  // namespace yat::core
