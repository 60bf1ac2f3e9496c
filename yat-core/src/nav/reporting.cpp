// The last reported route and the observer that hears when it changes.
#include "yat/core/nav/nav_registry.hpp"
#include "yat/core/nav/navigation.hpp"

namespace yat::core {

namespace {

void tell_observer(const std::string& route, const std::optional<std::string>& detail) {
    // A copy: the observer may replace itself while it runs.
    if (std::shared_ptr<const RouteObserver> observer = route_observer()) (*observer)(route, detail);
}

}  // namespace

void report_route(const std::string& route, std::optional<std::string> detail) {
    if (set_last_route(route)) tell_observer(route, detail);
}

void reconcile_reported_route() {
    const std::string route = current_route().value_or(std::string());
    if (set_last_route(route)) tell_observer(route, std::nullopt);
}

void set_route_observer(RouteObserver observer) {
    replace_route_observer(std::move(observer));
    refresh_last_route(current_route());
}

void install_nav_store(std::shared_ptr<NavStateStore> store) { set_nav_state_store(std::move(store)); }

bool nav_store_installed() { return nav_state_store() != nullptr; }

// The store is called with its slot released, so it may itself navigate.
std::optional<std::string> load_nav_state(const std::string& key) {
    std::shared_ptr<NavStateStore> store = nav_state_store();
    return store ? store->load(key) : std::nullopt;
}

void save_nav_state(const std::string& key, const std::string& state) {
    if (std::shared_ptr<NavStateStore> store = nav_state_store()) store->save(key, state);
}

}  // namespace yat::core
