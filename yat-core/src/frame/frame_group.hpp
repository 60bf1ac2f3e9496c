// The frame module's state in the core record: frame requests and node frame
// callbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/frame/frames.hpp"

namespace yat::core {

struct FrameRequests {
    std::uint64_t next_request_id = 0;
    std::unordered_map<std::uint64_t, FrameRequestCallback> callbacks;
};

struct FrameCallbackEntry {
    std::optional<double> last_timestamp;
    NodeId node;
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
    std::unordered_map<NodeId, NodeFrameRequest> node_requests;
    std::shared_ptr<const FrameRequester> requester;
    std::uint64_t next_callback_id = 1;
    bool suspended = false;
};

struct FrameClock {
    bool has_origin = false;
    double origin = 0.0;
    double latest = 0.0;
};

// ---- Selections of the node frame-callback table (the caller holds it) ------------

// An active callback claimed for a frame: its id, the generation it was claimed in
// and a shared reference to it.
struct ArmedFrameEntry {
    std::uint64_t id = 0;
    std::uint64_t generation = 0;
    std::shared_ptr<Guarded<NodeFrameCallback>> callback;
};

// The ids of the node's callbacks, in the table's order.
std::vector<std::uint64_t> frame_entries_for_node(const FrameState& state, NodeId node);
// Removes the entries of the ids and answers them in id-list order; unknown ids are skipped.
std::vector<FrameCallbackEntry> take_frame_entries(FrameState& state, std::vector<std::uint64_t> ids);
// The node's active callbacks, in the table's order.
std::vector<ArmedFrameEntry> armed_frame_entries(const FrameState& state, NodeId node);

struct FrameGroup {
    Guarded<FrameRequests> frame_requests;
    Guarded<FrameState> frame_state;
    FrameClock frame_time;
};

FrameGroup& frame_group();

}  // namespace yat::core
