/*
 * Stores and hands out the navigation state kept in the core runtime's navigation group. Writers
 * change one field at a time through its write guard, and the getters return copies or shared
 * pointers, so a caller walks a list or calls a handler with no guard held. Registration appends,
 * so list order is age order, which the newest-first getters reverse. Values that are replaced or
 * cleared are moved out first and destroyed after the guard is gone.
 */
#include "yat/core/nav_registry.hpp"

#include <algorithm>

#include "yat/core/core_runtime.hpp"

namespace yat::core {

namespace {

NavigationGroup& nav() { return core_runtime().navigation; }

// Keeps the second half of each pair and leaves the id out. Entries 1:A and 2:B give A, B, or B, A
// when newest_first is set.
template <class Entries>
auto shared_copies(const Entries& entries, bool newest_first) {
    std::vector<typename Entries::value_type::second_type> out;
    out.reserve(entries.size());
    for (const auto& entry : entries) out.push_back(entry.second);
    if (newest_first) std::ranges::reverse(out);
    return out;
}

// The entries leave the list first and are dropped with nothing held: a record's
// destruction may reach the registries.
template <class Field>
void clear_entries(Field& field) {
    // The write guard is a temporary that ends with this statement, while the moved-out entries
    // live until the function returns.
    auto dropped = std::move(*field.write());
    field.write()->clear();
}

}  // namespace

void add_nav_host(std::uint64_t id, std::shared_ptr<const NavHost> host) {
    nav().nav_hosts.write()->emplace_back(id, std::move(host));
}

// The temporary read guard lasts until the full expression ends, so it covers the whole copy.
std::vector<std::shared_ptr<const NavHost>> nav_hosts_newest_first() { return shared_copies(*nav().nav_hosts.read(), true); }

std::vector<std::shared_ptr<const NavHost>> nav_hosts_in_order() { return shared_copies(*nav().nav_hosts.read(), false); }

void clear_nav_hosts() { clear_entries(nav().nav_hosts); }

void add_back_handler(std::uint64_t id, NavHost handler) {
    // The handler is wrapped before the guard is taken, so the allocation happens with nothing
    // held.
    auto shared = std::make_shared<const NavHost>(std::move(handler));
    nav().back_handlers.write()->emplace_back(id, std::move(shared));
}

std::vector<std::shared_ptr<const NavHost>> back_handlers_in_order() {
    return shared_copies(*nav().back_handlers.read(), false);
}

void clear_back_handlers() { clear_entries(nav().back_handlers); }

void add_back_participant(std::uint64_t id, std::shared_ptr<const BackHandler> participant) {
    nav().back_participants.write()->emplace_back(id, std::move(participant));
}

std::vector<std::shared_ptr<const BackHandler>> back_participants_newest_first() {
    return shared_copies(*nav().back_participants.read(), true);
}

void clear_back_participants() { clear_entries(nav().back_participants); }

// Drops the route at the front; an empty list stays as it is.
void pop_pending_route() {
    auto routes = nav().pending_routes.write();
    if (!routes->empty()) routes->erase(routes->begin());
}

void set_pending_routes(const std::vector<std::string>& segments) {
    auto routes = nav().pending_routes.write();
    // The first segment is left out: a, b, c leaves b, c. With one segment or none the list
    // becomes empty, and the size check keeps begin() + 1 from passing the end.
    routes->assign(segments.size() > 1 ? segments.begin() + 1 : segments.end(), segments.end());
}

std::vector<std::string> pending_routes() { return *nav().pending_routes.read(); }

// Returns true only when the stored route changed. Comparing and storing under one guard means two
// callers with the same new route cannot both get true.
bool set_last_route(const std::string& route) {
    auto last = nav().last_route.write();
    if (*last == route) return false;
    *last = route;
    return true;
}

void refresh_last_route(std::optional<std::string> current_route) {
    *nav().last_route.write() = std::move(current_route).value_or(std::string());
}

std::string last_route() { return *nav().last_route.read(); }

void reset_route_query() { set_route_query({}); }

void set_route_query(RouteQuery query) {
    // A new list each time: holders of the previous one keep their snapshot.
    auto fresh = std::make_shared<const RouteQuery>(std::move(query));
    // Declared outside the block so that the old query is released after the guard.
    std::shared_ptr<const RouteQuery> previous;
    {
        auto slot = nav().route_query.write();
        previous = std::exchange(*slot, std::move(fresh));
    }
}

std::shared_ptr<const RouteQuery> route_query() { return *nav().route_query.read(); }

void set_nav_state_store(std::shared_ptr<NavStateStore> store) {
    std::shared_ptr<NavStateStore> previous;
    {
        auto slot = nav().nav_state_store.write();
        previous = std::exchange(*slot, std::move(store));
    }
}

std::shared_ptr<NavStateStore> nav_state_store() { return *nav().nav_state_store.read(); }

void set_route_observer(std::optional<RouteObserver> observer) {
    std::shared_ptr<const RouteObserver> fresh;
    // Without an observer the slot gets a null pointer, which route_observer() then returns.
    if (observer) fresh = std::make_shared<const RouteObserver>(std::move(*observer));
    std::shared_ptr<const RouteObserver> previous;
    {
        auto slot = nav().route_observer.write();
        previous = std::exchange(*slot, std::move(fresh));
    }
}

std::shared_ptr<const RouteObserver> route_observer() { return *nav().route_observer.read(); }

// The last route, the state store and the route observer are left as they are.
void reset_navigation_state() {
    clear_nav_hosts();
    clear_back_handlers();
    clear_back_participants();
    NavigationGroup& group = nav();
    group.next_nav_host_id = 1;
    group.system_back_enabled = false;
    clear_entries(group.pending_routes);
    reset_route_query();
}

}  // namespace yat::core
