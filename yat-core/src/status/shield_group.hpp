// The shield state in the core record (the status module keeps it).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/reactive/trigger.hpp"

namespace yat::core {

struct ShieldGroup {
    Guarded<std::vector<std::uint64_t>> shields;  // a shield is up while this is not empty
    std::optional<reactive::Trigger> shield_signal;  // see `shields_changed`
    std::uint64_t next_shield_id = 1;
};

ShieldGroup& shield_group();

}  // namespace yat::core
