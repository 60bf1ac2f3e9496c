/*
 * Runs two kinds of frame work: one-shot requests kept by id, and per-node callbacks that repeat
 * until they report that they are finished. A node has at most one request pending with the
 * installed requester, and its answer comes back to frame_tick with the token it was made under.
 * The tick claims the node's active callbacks, runs them, and then asks for another frame if some
 * are still active. The tables sit behind guards that are released before user callbacks or the
 * requester are called, since those may come back into these functions.
 */
#include "yat/core/frame/frames.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "frame/frame_group.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

namespace {

// The first whole number of seconds that no longer fits in 64 bits; it is exact as a double, so it
// serves as an exclusive bound before the casts.
constexpr double two_to_64 = 18446744073709551616.0;

// Accepts an answer only if the node still has a pending request with this token; a late or
// repeated answer claims nothing.
std::vector<ArmedFrameEntry> claim_frame_tick(NodeId node, std::uint64_t token, double time) {
    std::optional<FrameRequestHandle> answered;  // dropped after the table is released
    std::vector<ArmedFrameEntry> claimed;
    {
        auto state = frame_group().frame_state.write();
        auto request = state->node_requests.find(node);
        if (request == state->node_requests.end() || !request->second.pending || request->second.token != token)
            return claimed;
        request->second.pending = false;
        answered = std::move(request->second.cancel);
        request->second.cancel.reset();
        // Written negated so that NaN is refused too. The request is already used up at this
        // point, so a bad time runs no callbacks but still lets frame_tick ask for a new frame.
        if (!(time >= 0.0 && time < two_to_64)) return claimed;
        request->second.in_tick = true;
        claimed = armed_frame_entries(*state, node);
    }
    // The hash table has no useful order; ids are handed out in rising order, so sorting runs
    // callbacks in the order they were added.
    std::ranges::sort(claimed, {}, &ArmedFrameEntry::id);
    return claimed;
}

// Checks the entry again right before its callback runs, because an earlier callback in the same
// tick may have removed it or suspended frames.
std::optional<FrameInfo> frame_info_for(std::uint64_t id, std::uint64_t generation, double time,
                                        std::optional<double> target) {
    auto state = frame_group().frame_state.write();
    if (state->suspended) return std::nullopt;
    auto it = state->callbacks.find(id);
    if (it == state->callbacks.end() || !it->second.active || it->second.generation != generation) return std::nullopt;
    FrameCallbackEntry& entry = it->second;
    const std::optional<double> previous = entry.last_timestamp;
    // fmax ignores a NaN last timestamp.
    const double timestamp = previous ? std::fmax(time, *previous) : time;
    // Time never runs backwards for a callback: after 5.2, a frame at 5.0 is reported as 5.2 with
    // a delta of zero.
    entry.last_timestamp = timestamp;
    FrameInfo info;
    info.timestamp = frame_duration(timestamp).value_or(FrameDuration{});
    if (previous) info.delta = frame_duration(timestamp - *previous).value_or(FrameDuration{});
    // A target that lies before the reported timestamp is left out.
    if (target && std::isfinite(*target) && *target >= timestamp && *target >= 0.0) info.target = frame_duration(*target);
    return info;
}

// A changed generation leaves the entry alone, so a callback that caused a suspend and resume
// while running stays active even if it reported itself finished.
void stop_frame_callback(std::uint64_t id, std::uint64_t generation) {
    auto state = frame_group().frame_state.write();
    auto it = state->callbacks.find(id);
    if (it == state->callbacks.end() || it->second.generation != generation) return;
    it->second.active = false;
    it->second.last_timestamp.reset();
}

void end_frame_tick(NodeId node) {
    auto state = frame_group().frame_state.write();
    if (auto it = state->node_requests.find(node); it != state->node_requests.end()) it->second.in_tick = false;
}

bool has_active_callback(const FrameState& state, NodeId node) {
    return std::ranges::any_of(state.callbacks, [&](const auto& e) { return e.second.node == node && e.second.active; });
}

// Withdraws the node's request unless frames are running and a callback still needs it. Raising
// the token makes an answer already on its way fail the check in claim_frame_tick. The handle goes
// back to the caller so that it is destroyed after the table is released.
std::optional<FrameRequestHandle> release_frame_request(NodeId node) {
    auto state = frame_group().frame_state.write();
    if (!state->suspended && has_active_callback(*state, node)) return std::nullopt;
    auto it = state->node_requests.find(node);
    if (it == state->node_requests.end()) return std::nullopt;
    ++it->second.token;
    it->second.pending = false;
    return std::exchange(it->second.cancel, std::nullopt);
}

// Reserves the node's single request and returns what is needed to make it outside the lock. While
// a request is pending or a tick is running nothing is reserved; the tick asks again itself when
// it ends.
std::optional<std::pair<std::shared_ptr<const FrameRequester>, std::uint64_t>> prepare_frame_request(NodeId node) {
    auto state = frame_group().frame_state.write();
    if (state->suspended || !state->requester || !has_active_callback(*state, node)) return std::nullopt;
    NodeFrameRequest& request = state->node_requests[node];
    if (request.pending || request.in_tick) return std::nullopt;
    ++request.token;
    request.pending = true;
    return std::pair{state->requester, request.token};
}

void store_frame_handle(NodeId node, FrameRequestHandle handle) {
    auto state = frame_group().frame_state.write();
    auto it = state->node_requests.find(node);
    if (it == state->node_requests.end()) return;  // dropped at once: the request is withdrawn
    it->second.cancel = std::move(handle);
}

}  // namespace

std::vector<std::uint64_t> frame_entries_for_node(const FrameState& state, NodeId node) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, entry] : state.callbacks)
        if (entry.node == node) ids.push_back(id);
    return ids;
}

// Entries are moved out, not destroyed, so the caller can drop the callbacks after releasing the
// table.
std::vector<FrameCallbackEntry> take_frame_entries(FrameState& state, std::vector<std::uint64_t> ids) {
    std::vector<FrameCallbackEntry> taken;
    taken.reserve(ids.size());
    for (std::uint64_t id : ids) {
        auto node = state.callbacks.extract(id);
        if (!node.empty()) taken.push_back(std::move(node.mapped()));
    }
    return taken;
}

std::vector<ArmedFrameEntry> armed_frame_entries(const FrameState& state, NodeId node) {
    std::vector<ArmedFrameEntry> armed;
    for (const auto& [id, entry] : state.callbacks)
        if (entry.node == node && entry.active) armed.push_back({id, entry.generation, entry.callback});
    return armed;
}

// Rounds to whole nanoseconds and carries: 1.9999999999 has a fraction that rounds to 1000000000
// ns, so the result is 2 s and 0 ns. Negative, NaN and too large values give nothing.
std::optional<FrameDuration> frame_duration(double seconds) {
    if (!(seconds >= 0.0 && seconds < two_to_64)) return std::nullopt;
    double whole = std::floor(seconds);
    auto nanos = static_cast<std::uint64_t>(std::llround((seconds - whole) * 1e9));
    auto secs = static_cast<std::uint64_t>(whole);
    if (nanos >= 1'000'000'000u) {
        if (secs == ~std::uint64_t{0}) return std::nullopt;
        ++secs;
        nanos -= 1'000'000'000u;
    }
    return FrameDuration{secs, static_cast<std::uint32_t>(nanos)};
}

std::uint64_t register_frame_request(FrameRequestCallback callback) {
    // Declared before the guard, so it is destroyed after it: a displaced callback's destructor
    // runs with the table released. An id can only be taken already once the counter has wrapped.
    std::optional<FrameRequestCallback> replaced;
    auto requests = frame_group().frame_requests.write();
    const std::uint64_t id = ++requests->next_request_id;
    if (auto it = requests->callbacks.find(id); it != requests->callbacks.end()) replaced = std::move(it->second);
    requests->callbacks[id] = std::move(callback);
    return id;
}

void cancel_frame_request(std::uint64_t id) {
    if (!core_runtime_available()) return;  // the thread's record is gone: nothing is waiting any more
    std::optional<FrameRequestCallback> dropped;
    auto requests = frame_group().frame_requests.write();
    if (auto it = requests->callbacks.find(id); it != requests->callbacks.end()) {
        dropped = std::move(it->second);
        requests->callbacks.erase(it);
    }
}

// The callback leaves the table before it runs, so it fires at most once and may register a new
// request from inside.
void fire_frame_request(std::uint64_t id, std::optional<double> target, double time) {
    FrameRequestCallback callback;
    {
        auto requests = frame_group().frame_requests.write();
        auto it = requests->callbacks.find(id);
        if (it == requests->callbacks.end()) return;
        callback = std::move(it->second);
        requests->callbacks.erase(it);
    }
    callback(target, time);
}

void install_frame_requester(std::shared_ptr<const FrameRequester> requester) {
    frame_group().frame_state.write()->requester = std::move(requester);
}

std::uint64_t add_node_frame_callback(NodeId node, NodeFrameCallback callback) {
    std::uint64_t id = 0;
    {
        auto state = frame_group().frame_state.write();
        id = state->next_callback_id++;
        FrameCallbackEntry entry;
        entry.node = node;
        entry.callback = std::make_shared<Guarded<NodeFrameCallback>>(std::move(callback));
        // The current generation: any entry's (all share it), else 0.
        entry.generation = state->callbacks.empty() ? 0 : state->callbacks.begin()->second.generation;
        state->callbacks.emplace(id, std::move(entry));
    }
    // Must stay outside the block above, as it takes the same guard again.
    request_node_frame(node);
    return id;
}

void frame_tick(NodeId node, std::uint64_t token, std::optional<double> target, double time) {
    FrameClock& clock = frame_group().frame_time;
    if (!clock.has_origin) {
        clock.origin = time;
        clock.has_origin = true;
    }
    clock.latest = time;

    const std::vector<ArmedFrameEntry> claimed = claim_frame_tick(node, token, time);
    // A callback that fails must not leave the node marked as ticking: its frames
    // would never be requested again.
    struct EndTickOnUnwind {
        NodeId node;
        // Comparing counts, not just testing for one, keeps a tick that runs during some other
        // unwinding from being taken for a failed one.
        int exceptions = std::uncaught_exceptions();
        ~EndTickOnUnwind() {
            if (std::uncaught_exceptions() > exceptions && core_runtime_available()) end_frame_tick(node);
        }
    } end_on_unwind{node};
    reactive::batch([&] {
        for (const ArmedFrameEntry& item : claimed) {
            const std::optional<FrameInfo> info = frame_info_for(item.id, item.generation, time, target);
            if (!info) continue;
            bool finished = true;  // a callback running further up the stack counts as finished
            if (!item.callback->is_borrowed()) finished = (*item.callback->write())(*info);
            if (finished) stop_frame_callback(item.id, item.generation);
        }
    });
    // The node still counts as ticking here, so a callback added by an effect does not request a
    // frame on its own; the last step does it.
    reactive::flush_effects_now();
    // This order matters: a node still marked as ticking would be refused a new request. The
    // release in between withdraws a leftover request if no callback is active any more.
    end_frame_tick(node);
    (void)release_frame_request(node);
    request_node_frame(node);
}

// Calls the requester with no guard held. The token travels in the closure, which ties the answer
// to this one request.
void request_node_frame(NodeId node) {
    auto prepared = prepare_frame_request(node);
    if (!prepared) return;
    auto& [requester, token] = *prepared;
    FrameRequestHandle handle = (*requester)(
        node, [node, token = token](std::optional<double> target, double time) { frame_tick(node, token, target, time); });
    store_frame_handle(node, std::move(handle));
}

void set_frames_suspended(bool suspended) {
    std::vector<NodeId> nodes;
    {
        auto state = frame_group().frame_state.write();
        if (state->suspended == suspended) return;
        state->suspended = suspended;
        for (auto& [id, entry] : state->callbacks) {
            // Voids what a running tick has claimed, so its remaining callbacks are skipped. All
            // entries are raised together, which keeps the generation they share equal. With the
            // timestamp cleared, the first frame after a resume has no measured delta.
            ++entry.generation;
            entry.last_timestamp.reset();
            if (std::ranges::find(nodes, entry.node) == nodes.end()) nodes.push_back(entry.node);
        }
        for (const auto& [node, request] : state->node_requests)
            if (std::ranges::find(nodes, node) == nodes.end()) nodes.push_back(node);
    }
    // On suspending, the release withdraws every request and the new one is refused; on resuming,
    // nodes with active callbacks get a request.
    for (NodeId node : nodes) {
        (void)release_frame_request(node);
        request_node_frame(node);
    }
}

void forget_node_frames(NodeId node) {
    // Both outlive the guard below, so the handle and the callbacks are destroyed with the table
    // released. An answer that still arrives finds no request for the node and claims nothing.
    std::optional<FrameRequestHandle> handle;
    std::vector<FrameCallbackEntry> removed;
    {
        auto state = frame_group().frame_state.write();
        removed = take_frame_entries(*state, frame_entries_for_node(*state, node));
        if (auto it = state->node_requests.find(node); it != state->node_requests.end()) {
            handle = std::move(it->second.cancel);
            state->node_requests.erase(it);
        }
    }
}

}  // namespace yat::core
