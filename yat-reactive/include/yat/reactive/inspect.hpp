// Read-only views of the calling thread's runtime, for tests and diagnostics. Each
// call takes the runtime record briefly and copies what it reports.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "yat/base/keys.hpp"

namespace yat::reactive::inspect {

struct NodeInfo {
    std::vector<NodeKey> sources;
    std::vector<NodeKey> subscribers;
    ScopeKey owner;
    std::uint64_t created = 0;
    std::uint64_t changed = 0;
    std::uint64_t last_run = 0;
    std::uint32_t depth = 0;
    std::uint32_t cleanups = 0;
    bool queued = false;
    std::uint8_t kind = 0;   // 0 signal or trigger, 1 memo, 2 effect
    std::uint8_t state = 0;  // 0 clean, 1 check, 2 dirty
    std::uint8_t priority = 1;
};

struct ScopeInfo {
    std::vector<ScopeKey> children;
    std::vector<NodeKey> nodes;
    ScopeKey parent;
    std::uint32_t depth = 0;
    std::uint32_t cleanups = 0;
    std::uint32_t contexts = 0;
};

struct RuntimeInfo {
    std::uint64_t clock = 0;
    std::uint64_t creation_counter = 0;
    ScopeKey root;
    ScopeKey owner;
    std::vector<NodeKey> pending;
    std::uint32_t observers = 0;
    std::uint32_t batch_depth = 0;
    std::uint32_t turn_end_callbacks = 0;
    std::uint32_t turn_end_hooks = 0;
    std::uint32_t disposed_writes = 0;
    std::uint32_t live_nodes = 0;
    std::uint32_t live_scopes = 0;
    bool draining = false;
    bool drain_scheduled = false;
    bool drain_poster = false;
};

RuntimeInfo runtime();
std::optional<NodeInfo> node(NodeKey key);
std::optional<ScopeInfo> scope(ScopeKey key);

}  // namespace yat::reactive::inspect
