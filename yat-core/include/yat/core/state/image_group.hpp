// The image module's per-thread state.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "yat/base/guarded.hpp"

namespace yat::core {

struct ImageGroup {
    // Native image handles whose release waits until the tree is free.
    Guarded<std::vector<std::uint64_t>> pending_image_releases;
    std::uint64_t next_image_id_a = 1;
    std::uint64_t next_image_id_b = 1;
    // Capability bytes asked of the tree on first need; 2 in the first: not asked.
    std::array<std::uint8_t, 3> image_support{2, 2, 2};
};

}  // namespace yat::core
