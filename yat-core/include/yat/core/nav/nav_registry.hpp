// The per-thread registries of navigation: nav hosts, fallback hosts, back
// handlers, route segments waiting for a host, the last reported route, the state
// store and the route observer.
//
// Listings answer shared copies, so the caller calls hosts and handlers with
// nothing held; a host may register or unregister others while it runs. Records
// leave a list with nothing held too: a record's destruction may reach the
// registries. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/nav/nav_types.hpp"

namespace yat::core {

using NavHosts = std::vector<std::shared_ptr<const NavHost>>;
using BackHandlers = std::vector<std::shared_ptr<const BackHandler>>;

void add_nav_host(std::uint64_t id, std::shared_ptr<const NavHost> host);
NavHosts nav_hosts_newest_first();
NavHosts nav_hosts_in_order();

void add_fallback_host(std::uint64_t id, std::shared_ptr<const NavHost> host);
NavHosts fallback_hosts_in_order();

void add_back_handler(std::uint64_t id, std::shared_ptr<const BackHandler> handler);
BackHandlers back_handlers_newest_first();

// Removes the id from the three lists; true when the back handlers got shorter.
bool remove_nav_entries(std::uint64_t id);
std::uint64_t take_nav_host_id();

// Keeps every segment but the first, which the current host takes.
void set_pending_routes(const std::vector<std::string>& segments);
void clear_pending_routes();
// The next waiting segment, read afresh (a host may change the list).
std::optional<std::string> first_pending_route();
// Removes the first waiting segment, if any.
void pop_pending_route();
std::vector<std::string> pending_routes();

// False, changing nothing, when the text is the stored one.
bool set_last_route(const std::string& route);
// Stores the route now shown (empty without one), unconditionally.
void refresh_last_route(std::optional<std::string> current_route);
std::string last_route();

void set_nav_state_store(std::shared_ptr<NavStateStore> store);
std::shared_ptr<NavStateStore> nav_state_store();
void replace_route_observer(std::optional<RouteObserver> observer);
std::shared_ptr<const RouteObserver> route_observer();

// Back to the state of a new thread, except the last route, the store and the
// observer: the lists emptied, ids from 1, the platform's back button off.
void reset_nav_state();

}  // namespace yat::core
