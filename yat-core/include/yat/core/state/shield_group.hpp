// Shields of a thread's core record.
#pragma once

#include <cstdint>
#include <vector>

#include "yat/base/guarded.hpp"

namespace yat::core {

struct ShieldGroup {
    Guarded<std::vector<std::uint64_t>> shields;  // a shield is up while this is not empty
    std::uint64_t next_shield_id = 1;
};

}  // namespace yat::core
