// Work that runs once per displayed frame.
//
// Two tables, per UI thread. The frame-request registry holds one-shot callbacks
// waiting for the next native frame under request ids (the backend's
// `request_frame` registers here and fires by id). The node frame-callback table
// holds callbacks attached to nodes that run on every frame while active: each
// node keeps exactly one native request outstanding while it has an active
// callback and frames are not suspended; a tick carries the token of the request
// that produced it, so a withdrawn request's tick runs nothing.
//
// Times are seconds (f64) as the frame source reports them; callbacks get
// durations. No step holds a table while calling out, so a callback may call back
// into the core (also `forget_node_frames` for its own node).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "yat/base/duration.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

// Frame times are the shared duration type.
using FrameDuration = yat::Duration;

// Seconds to a duration, to the nearest nanosecond with carry; none for a negative,
// NaN or infinite value and for 2^64 seconds or more.
std::optional<FrameDuration> frame_duration(double seconds);

struct FrameInfo {
    std::optional<FrameDuration> target;  // only when finite and not before the timestamp
    FrameDuration timestamp;              // never decreases for one callback
    FrameDuration delta;                  // zero on a callback's first frame after a (re)start
    friend bool operator==(const FrameInfo&, const FrameInfo&) = default;
};

// Returns true when finished: the callback stops and is not called again.
using NodeFrameCallback = std::move_only_function<bool(const FrameInfo&)>;
// (optional target time, frame time)
using FrameRequestCallback = std::move_only_function<void(std::optional<double>, double)>;

// ---- Frame-request registry --------------------------------------------------------------
std::uint64_t register_frame_request(FrameRequestCallback callback);  // ids from 1, never reused
void cancel_frame_request(std::uint64_t id);                          // dropped uncalled
void fire_frame_request(std::uint64_t id, std::optional<double> target, double time);

// ---- Node frame callbacks ------------------------------------------------------------------
// Requests one frame for a node and answers the handle that withdraws it.
using FrameRequester = std::function<FrameRequestHandle(NodeId, FrameRequestCallback)>;
// Installed once by the framework's run.
void install_frame_requester(std::shared_ptr<const FrameRequester> requester);

// Attaches an active callback to a node and requests its frame; ascending ids are
// registration order.
std::uint64_t add_node_frame_callback(NodeId node, NodeFrameCallback callback);
void frame_tick(NodeId node, std::uint64_t token, std::optional<double> target, double time);
void request_node_frame(NodeId node);
void set_frames_suspended(bool suspended);
void forget_node_frames(NodeId node);

}  // namespace yat::core
