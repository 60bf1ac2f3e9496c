// Frame requests and node frame callbacks of a thread's core record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "yat/base/guarded.hpp"
#include "yat/core/frames.hpp"

namespace yat::core {

// Plain data without logic: callbacks requested by id and callbacks tied to nodes sit under
// separate guards, so borrowing one group leaves the other free.
struct FrameRequests {
    std::uint64_t next_request_id = 0;
    std::unordered_map<std::uint64_t, FrameRequestCallback> callbacks;
};

struct FrameCallbackEntry {
    std::optional<double> last_timestamp;
    NodeId node;
    // Shared, so a copy of this pointer keeps the callback alive even after its entry is erased.
    std::shared_ptr<Guarded<NodeFrameCallback>> callback;
    std::uint64_t generation = 0;
    bool active = true;
};

struct NodeFrameRequest {
    std::optional<FrameRequestHandle> cancel;
    std::uint64_t token = 0;
    bool pending = false;
    bool in_tick = false;
};

struct FrameState {
    std::unordered_map<std::uint64_t, FrameCallbackEntry> callbacks;
    // Keyed by node: at most one request per node, however many entries in `callbacks` name it.
    std::unordered_map<NodeId, NodeFrameRequest> node_requests;
    std::shared_ptr<const FrameRequester> requester;
    std::uint64_t next_callback_id = 1;
    bool suspended = false;
};

struct FrameClock {
    // Tells an unset origin from a real one of 0.0.
    bool has_origin = false;
    double origin = 0.0;
    double latest = 0.0;
};

struct FrameGroup {
    Guarded<FrameRequests> frame_requests;
    Guarded<FrameState> frame_state;
    FrameClock frame_time;
};

}  // namespace yat::core
