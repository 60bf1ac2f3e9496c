// Navigation bookkeeping of a thread's core record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"

namespace yat::core {

using RouteQuery = std::vector<std::pair<std::string, std::string>>;

struct NavigationGroup {
    Guarded<std::optional<std::string>> nav_pending_text;
    Guarded<std::vector<std::string>> pending_routes;  // requested before any nav host existed
    Guarded<std::string> last_route;
    Guarded<std::shared_ptr<const RouteQuery>> route_query{std::make_shared<const RouteQuery>()};
    std::uint64_t next_nav_host_id = 1;
    bool system_back_enabled = false;  // last sent to the tree
};

}  // namespace yat::core
