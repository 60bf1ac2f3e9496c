// The records navigation pieces register with the core: nav hosts, which show
// route segments, and per-node back handlers. Their operations are the piece's
// callbacks; the registries share the records, so a snapshot keeps a host alive
// while it is being called.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "yat/base/keys.hpp"

namespace yat::core {

struct NavHost {
    // Shows the segment; the empty text returns to the host's root.
    std::function<bool(const std::string&)> navigate_to{};
    std::function<bool()> go_back{};
    std::function<std::string()> current_segment{};
    std::function<bool(const std::string&)> push_segment{};
    std::function<std::vector<std::string>()> current_path{};  // outermost first
    std::function<std::uint64_t()> priority{};                 // larger is offered a route first
    std::function<bool()> is_enabled{};
    std::uint64_t order = 0;  // nesting order: a host inside another's content is larger
};

struct BackHandler {
    NodeId node{};  // its depth orders handlers
    std::function<std::uint64_t()> priority{};
    std::function<bool()> is_enabled{};
    std::function<bool()> is_ready{};
    std::function<void()> handle{};
};

// Saves and restores the state of nav pieces; built by the navigation module.
class NavStateStore;

// Told the route text and an optional detail when the route changes.
using RouteObserver = std::function<void(const std::string& route, const std::optional<std::string>& detail)>;

}  // namespace yat::core
