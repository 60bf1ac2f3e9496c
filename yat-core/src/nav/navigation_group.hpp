// The navigation module's state in the core record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/nav/nav_types.hpp"

namespace yat::core {

struct NavigationGroup {
    // One id counter serves the three lists; unregistering an id removes it from
    // all three.
    Guarded<HostEntries<NavHost>> nav_hosts;
    Guarded<HostEntries<NavHost>> fallback_hosts;  // asked when no nav host takes a route
    Guarded<HostEntries<BackHandler>> back_handlers;
    Guarded<std::vector<std::string>> pending_routes;  // segments waiting for a nav host, the next first
    Guarded<std::string> last_route;                   // the route last reported
    std::uint64_t next_nav_host_id = 1;
    Guarded<std::shared_ptr<NavStateStore>> nav_state_store;
    Guarded<std::shared_ptr<const RouteObserver>> route_observer;
    bool system_back_enabled = false;  // last sent to the tree
};

NavigationGroup& navigation_group();

}  // namespace yat::core
