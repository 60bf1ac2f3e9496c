/*
 * Keeps the navigation state in the shared group and is the way the routing, reporting and back
 * code reach its guarded fields. Lists are handed out as snapshots of shared pointers, so a host
 * may register or unregister others while a caller walks its copy. Values taken out of a field are
 * destroyed after its guard is released, because their destructors may run code from outside.
 */
#include "yat/core/nav/nav_registry.hpp"

#include <algorithm>

#include "nav/navigation_group.hpp"
#include "yat/core/nav/nav_collections.hpp"

namespace yat::core {

namespace {

template <class Record>
std::vector<std::shared_ptr<const Record>> shared_copies(const HostEntries<Record>& entries, bool newest_first) {
    std::vector<std::shared_ptr<const Record>> out;
    out.reserve(entries.size());
    // Only the pointers are copied; a record removed from the list meanwhile stays alive until the
    // snapshot goes.
    for (const auto& entry : entries) out.push_back(entry.second);
    if (newest_first) std::ranges::reverse(out);
    return out;
}

// The entries leave the list first and are dropped with nothing held.
template <class Field>
void clear_entries(Field& field) {
    auto dropped = std::move(*field.write());
    // A moved-from container has no promised contents, so it is emptied explicitly.
    field.write()->clear();
}

template <class Record>
bool remove_from(Guarded<HostEntries<Record>>& field, std::uint64_t id) {
    // The write guard ends with this statement, while the removed records live until the return.
    HostEntries<Record> removed = remove_host_entries(*field.write(), id);
    return !removed.empty();
}

}  // namespace

void add_nav_host(std::uint64_t id, std::shared_ptr<const NavHost> host) {
    navigation_group().nav_hosts.write()->emplace_back(id, std::move(host));
}

NavHosts nav_hosts_newest_first() { return shared_copies(*navigation_group().nav_hosts.read(), true); }

NavHosts nav_hosts_in_order() { return shared_copies(*navigation_group().nav_hosts.read(), false); }

void add_fallback_host(std::uint64_t id, std::shared_ptr<const NavHost> host) {
    navigation_group().fallback_hosts.write()->emplace_back(id, std::move(host));
}

NavHosts fallback_hosts_in_order() { return shared_copies(*navigation_group().fallback_hosts.read(), false); }

void add_back_handler(std::uint64_t id, std::shared_ptr<const BackHandler> handler) {
    navigation_group().back_handlers.write()->emplace_back(id, std::move(handler));
}

BackHandlers back_handlers_newest_first() { return shared_copies(*navigation_group().back_handlers.read(), true); }

// The id is tried in all three lists, but the result speaks for back handlers alone: it tells the
// caller whether system back needs a refresh. Removing a nav host or fallback host therefore
// returns false.
bool remove_nav_entries(std::uint64_t id) {
    NavigationGroup& group = navigation_group();
    remove_from(group.nav_hosts, id);
    remove_from(group.fallback_hosts, id);
    return remove_from(group.back_handlers, id);
}

std::uint64_t take_nav_host_id() { return navigation_group().next_nav_host_id++; }

void set_pending_routes(const std::vector<std::string>& segments) {
    auto routes = navigation_group().pending_routes.write();
    // The first segment is left out because it is offered to a host directly. From a, b, c the
    // list becomes b, c; with one segment or none it becomes empty, and the size check keeps
    // begin() + 1 within range.
    routes->assign(segments.size() > 1 ? segments.begin() + 1 : segments.end(), segments.end());
}

void clear_pending_routes() { navigation_group().pending_routes.write()->clear(); }

std::optional<std::string> first_pending_route() {
    auto routes = navigation_group().pending_routes.read();
    if (routes->empty()) return std::nullopt;
    return routes->front();
}

// Does nothing on an empty list, which can occur when a host clears the segments while taking one.
void pop_pending_route() {
    auto routes = navigation_group().pending_routes.write();
    if (!routes->empty()) routes->erase(routes->begin());
}

std::vector<std::string> pending_routes() { return *navigation_group().pending_routes.read(); }

// Compares and stores under one write guard; true means the route changed and the observer is due
// a call. Storing an equal route returns false, so repeated checks stay silent.
bool set_last_route(const std::string& route) {
    auto last = navigation_group().last_route.write();
    if (*last == route) return false;
    *last = route;
    return true;
}

// Stores without comparing or telling anyone, so a newly set observer starts from the present
// route. No route is kept as an empty string.
void refresh_last_route(std::optional<std::string> current_route) {
    *navigation_group().last_route.write() = std::move(current_route).value_or(std::string());
}

std::string last_route() { return *navigation_group().last_route.read(); }

void set_nav_state_store(std::shared_ptr<NavStateStore> store) {
    std::shared_ptr<NavStateStore> previous;
    {
        auto slot = navigation_group().nav_state_store.write();
        // The old store moves to the outer variable, so its last reference cannot be dropped while
        // the slot is held.
        previous = std::exchange(*slot, std::move(store));
    }
}

std::shared_ptr<NavStateStore> nav_state_store() { return *navigation_group().nav_state_store.read(); }

void replace_route_observer(std::optional<RouteObserver> observer) {
    std::shared_ptr<const RouteObserver> fresh;
    if (observer) fresh = std::make_shared<const RouteObserver>(std::move(*observer));
    std::shared_ptr<const RouteObserver> previous;
    {
        auto slot = navigation_group().route_observer.write();
        previous = std::exchange(*slot, std::move(fresh));
    }
}

std::shared_ptr<const RouteObserver> route_observer() { return *navigation_group().route_observer.read(); }

// Ids start again at 1, so an id handed out before the reset must not be used to unregister
// afterwards. The last route, the state store and the route observer are kept.
void reset_nav_state() {
    NavigationGroup& group = navigation_group();
    clear_entries(group.nav_hosts);
    clear_entries(group.fallback_hosts);
    group.next_nav_host_id = 1;
    clear_entries(group.back_handlers);
    group.system_back_enabled = false;
    clear_entries(group.pending_routes);
}

}  // namespace yat::core
