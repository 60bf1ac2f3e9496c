// The per-thread registries of navigation: nav hosts, fallback back handlers, per
// node back participants, route segments waiting for a host, the last route, the
// query of the route last navigated to, the state store and the route observer.
//
// Listings answer shared copies, so the caller calls hosts and handlers with
// nothing held; a host may register or unregister others while it runs. UI
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/state/navigation_group.hpp"

namespace yat::core {

void add_nav_host(std::uint64_t id, std::shared_ptr<const NavHost> host);
std::vector<std::shared_ptr<const NavHost>> nav_hosts_newest_first();
std::vector<std::shared_ptr<const NavHost>> nav_hosts_in_order();
void clear_nav_hosts();

void add_back_handler(std::uint64_t id, NavHost handler);
std::vector<std::shared_ptr<const NavHost>> back_handlers_in_order();
void clear_back_handlers();

void add_back_participant(std::uint64_t id, std::shared_ptr<const BackHandler> participant);
std::vector<std::shared_ptr<const BackHandler>> back_participants_newest_first();
void clear_back_participants();

// Removes the first waiting segment, if any.
void pop_pending_route();
// Keeps every segment but the first, which the current host takes.
void set_pending_routes(const std::vector<std::string>& segments);
std::vector<std::string> pending_routes();

// False, changing nothing, when the text is the stored one.
bool set_last_route(const std::string& route);
// Stores the route now shown (empty without one), unconditionally.
void refresh_last_route(std::optional<std::string> current_route);
std::string last_route();

void reset_route_query();
void set_route_query(RouteQuery query);
std::shared_ptr<const RouteQuery> route_query();

void set_nav_state_store(std::shared_ptr<NavStateStore> store);
std::shared_ptr<NavStateStore> nav_state_store();
void set_route_observer(std::optional<RouteObserver> observer);
std::shared_ptr<const RouteObserver> route_observer();

// Back to the state of a new thread, except the last route, the store and the
// observer: the lists emptied, ids from 1, the platform's back button off.
void reset_navigation_state();

}  // namespace yat::core
