// The records navigation pieces register with the core: nav hosts, which show
// route segments, and back handlers, which take the system back command. Their
// operations are the piece's callbacks; the registries share the records, so a
// snapshot keeps a host alive while it is being called.
//
// A callback a piece leaves empty answers as a host that cannot do it would:
// false, the empty text or list, priority 0; `is_enabled` and `is_ready` answer
// true.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/keys.hpp"

namespace yat::core {

struct NavHost {
    // Shows the segment; the empty text returns to the host's root.
    std::function<bool(const std::string&)> navigate_to{};
    // One level back; false when there is nothing to go back from.
    std::function<bool()> go_back{};
    std::function<std::string()> current_segment{};  // empty at the root
    // One level deeper, to the segment.
    std::function<bool(const std::string&)> push_segment{};
    std::function<std::vector<std::string>()> current_path{};  // outermost first
    std::function<std::uint64_t()> priority{};                 // larger is offered a route first
    std::function<bool()> is_enabled{};
    std::uint64_t order = 0;  // nesting order: a host inside another's content is larger
};

struct BackHandler {
    NodeId node{};  // the deeper in the tree, the earlier among equal priorities
    std::function<std::uint64_t()> priority{};
    std::function<bool()> is_enabled{};
    std::function<bool()> is_ready{};
    std::function<void()> handle{};
};

// Registered records by registration id, in registration order.
template <class Record>
using HostEntries = std::vector<std::pair<std::uint64_t, std::shared_ptr<const Record>>>;

// Key and value pairs of a route's query, in order.
using RouteQuery = std::vector<std::pair<std::string, std::string>>;

// Saves and restores the state of nav pieces (a page stack's pages, a split
// view's selection) by key. The application installs one over its preferences.
class NavStateStore {
public:
    virtual ~NavStateStore() = default;
    virtual std::optional<std::string> load(const std::string& key) = 0;
    virtual void save(const std::string& key, const std::string& state) = 0;
};

// Told the route text and an optional detail when the route changes.
using RouteObserver = std::function<void(const std::string& route, const std::optional<std::string>& detail)>;

}  // namespace yat::core
