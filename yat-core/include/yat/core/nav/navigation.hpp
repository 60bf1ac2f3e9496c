// Navigation: routes reach the nav hosts that pieces register (page stacks,
// sidebar split views, the settings window), system back reaches hosts and back
// handlers, and nav pieces save their state through one store.
//
// `navigate` offers a route's first segment to the hosts and hands the others
// to the hosts nested inside the one that took it; segments no host can take yet
// wait until a nested host registers (or the next navigation). The query of a
// route is parsed and ignored. Callbacks run with nothing held and on snapshots,
// so a host may register, unregister, navigate or report routes while it runs.
//
// UI thread only, except the pending route: any thread may store one (through
// the pending deep link), and `watch_pending_route` brings it to `open_route` on
// the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "yat/core/nav/nav_types.hpp"

namespace yat::core {

// ---- Hosts and routes -----------------------------------------------------------------

// Registers the host; it first hears the segments waiting for a host.
std::uint64_t register_nav_host(NavHost host);
// A host asked only when no nav host takes a route or a back step.
std::uint64_t register_fallback_nav_host(NavHost host);
// Consulted by system back; refreshes the platform's back button.
std::uint64_t register_back_handler(BackHandler handler);
// Removes the id from hosts, fallback hosts and back handlers; unknown ids do nothing.
void unregister_nav_host(std::uint64_t id);

// True when a host took the route.
bool navigate(const std::string& route);
// `navigate`, unless the route is the current one; warns when no host took it.
void open_route(const std::string& route);
// The paths of the enabled hosts, outermost first; none without hosts.
std::optional<std::string> current_route();

// ---- Reporting ------------------------------------------------------------------------

// Records the route a nav piece reports; the observer hears it when it changed.
void report_route(const std::string& route, std::optional<std::string> detail = std::nullopt);
// Reports the current route when it differs from the last reported one.
void reconcile_reported_route();
// Replaces the observer, which then hears only later changes.
void set_route_observer(RouteObserver observer);

// ---- Back -----------------------------------------------------------------------------

// One step back through the hosts, the fallback hosts, then the back handlers.
bool navigate_back();
// The topmost ready back handler takes the step; false when none did.
bool run_back_handlers();
// The platform's system back command.
void handle_system_back();
// Tells the backend whether a back handler is available, when that changed.
void refresh_system_back();

// ---- Saved state ----------------------------------------------------------------------

void install_nav_store(std::shared_ptr<NavStateStore> store);
bool nav_store_installed();
std::optional<std::string> load_nav_state(const std::string& key);  // none without a store
void save_nav_state(const std::string& key, const std::string& state);

// ---- Deep links -----------------------------------------------------------------------

// The route to open at launch: `YAT_DEEPLINK` when set and not empty, else the
// pending route when there is one. Page stacks restore no saved state when it
// has a value.
std::optional<std::string> deep_link();
bool has_deep_link();
std::optional<std::string> take_pending_route();
// From now on a pending route stored on any thread is opened on the UI thread
// (once the main poster exists). The first listener set in the process stays.
void watch_pending_route();

}  // namespace yat::core
