// Navigation bookkeeping of a thread's core record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/nav_types.hpp"

namespace yat::core {

using RouteQuery = std::vector<std::pair<std::string, std::string>>;

struct NavigationGroup {
    // One id counter serves the three lists; a registration's id leaves all three
    // at once when it ends.
    Guarded<std::vector<std::pair<std::uint64_t, std::shared_ptr<const NavHost>>>> nav_hosts;
    Guarded<std::vector<std::pair<std::uint64_t, std::shared_ptr<const NavHost>>>> back_handlers;
    Guarded<std::vector<std::pair<std::uint64_t, std::shared_ptr<const BackHandler>>>> back_participants;
    Guarded<std::optional<std::string>> nav_pending_text;
    Guarded<std::vector<std::string>> pending_routes;  // segments waiting for a nav host
    Guarded<std::string> last_route;
    Guarded<std::shared_ptr<const RouteQuery>> route_query{std::make_shared<const RouteQuery>()};
    Guarded<std::shared_ptr<NavStateStore>> nav_state_store;
    Guarded<std::shared_ptr<const RouteObserver>> route_observer;
    std::uint64_t next_nav_host_id = 1;
    bool system_back_enabled = false;  // last sent to the tree
};

}  // namespace yat::core
