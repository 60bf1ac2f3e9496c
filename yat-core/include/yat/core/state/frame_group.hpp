// Animation frame requests of a thread's core record.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/core/tree_types.hpp"

namespace yat::core {

struct FrameRequests {
    std::uint64_t next_request_id = 0;
    std::unordered_map<std::uint64_t, FrameCallback> callbacks;
};

struct FrameGroup {
    Guarded<FrameRequests> frame_requests;
    std::optional<std::pair<double, double>> frame_time;  // first and latest frame times
};

}  // namespace yat::core
