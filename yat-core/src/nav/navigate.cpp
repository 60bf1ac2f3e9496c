// Routes to hosts: the offer of a route's first segment, the distribution of the
// others over nested hosts, and the current route.
#include <algorithm>
#include <numeric>

#include "host_calls.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/log.hpp"
#include "yat/core/nav/nav_collections.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/nav/routes.hpp"

namespace yat::core {

namespace {

using namespace nav_calls;

// By priority, then by nesting order, both larger first; the sort is stable over
// a newest-first snapshot, so of two equal hosts the later registration leads.
NavHosts offer_order() {
    NavHosts hosts = nav_hosts_newest_first();
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const NavHost>>> keyed;
    keyed.reserve(hosts.size());
    for (auto& host : hosts) keyed.emplace_back(priority(*host), std::move(host));
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second->order > b.second->order;
    });
    NavHosts ordered;
    ordered.reserve(keyed.size());
    for (auto& entry : keyed) ordered.push_back(std::move(entry.second));
    return ordered;
}

// Indices of the snapshot (in registration order) by nesting order, outermost
// first; among equal orders the earlier registration first.
std::vector<std::size_t> nesting_order(const NavHosts& snapshot) {
    std::vector<std::size_t> indices(snapshot.size());
    std::iota(indices.begin(), indices.end(), std::size_t{0});
    std::ranges::stable_sort(indices, {}, [&](std::size_t i) { return snapshot[i]->order; });
    return indices;
}

// The hosts following the root in the snapshot's nesting order: the ones nested
// inside it, outermost first.
NavHosts hosts_after(const NavHosts& snapshot, std::size_t root) {
    const std::vector<std::size_t> order = nesting_order(snapshot);
    const auto at = std::ranges::find(order, root);
    if (at == order.end()) return {};
    return hosts_at_indices(snapshot, std::span(std::next(at), order.end()));
}

std::optional<std::size_t> find_by_segment(const NavHosts& snapshot, const std::string& segment) {
    for (std::size_t i = 0; i < snapshot.size(); ++i)
        if (current_segment(*snapshot[i]) == segment) return i;
    return std::nullopt;
}

std::optional<std::size_t> find_by_identity(const NavHosts& snapshot, const std::shared_ptr<const NavHost>& host) {
    const auto at = std::ranges::find(snapshot, host);
    if (at == snapshot.end()) return std::nullopt;
    return static_cast<std::size_t>(at - snapshot.begin());
}

// Each host in turn takes waiting segments until it refuses one; the segment
// is read afresh each time, as a host may have changed the list.
void deliver_pending(const NavHosts& hosts) {
    for (const auto& host : hosts) {
        while (auto segment = first_pending_route()) {
            if (!push_segment(*host, *segment)) break;
            pop_pending_route();
        }
    }
}

// Nested hosts return to their roots, innermost first, before taking segments.
void return_to_roots(const NavHosts& hosts) {
    for (auto host = hosts.rbegin(); host != hosts.rend(); ++host) navigate_to(**host, std::string());
}

NavHosts enabled_only(NavHosts hosts) {
    std::erase_if(hosts, [](const auto& host) { return !enabled(*host); });
    return hosts;
}

// A route with no segment or one: the first enabled host (in offer order, then
// the fallback hosts) that shows it.
bool navigate_to_one(const std::string& segment) {
    for (const auto& host : offer_order())
        if (enabled(*host) && navigate_to(*host, segment)) return true;
    for (const auto& host : enabled_only(fallback_hosts_in_order()))
        if (navigate_to(*host, segment)) return true;
    return false;
}

bool navigate_nested(const std::vector<std::string>& segments) {
    const std::string& first = segments.front();

    // A host already showing the first segment keeps it; the hosts inside it
    // start over from their roots.
    const NavHosts snapshot = nav_hosts_in_order();
    if (auto root = find_by_segment(snapshot, first)) {
        set_pending_routes(segments);
        return_to_roots(hosts_after(snapshot, *root));
        const NavHosts again = nav_hosts_in_order();
        if (auto found = find_by_segment(again, first)) deliver_pending(hosts_after(again, *found));
        return true;
    }

    set_pending_routes(segments);
    for (const auto& host : nav_hosts_in_order()) {
        if (!navigate_to(*host, first)) continue;
        const NavHosts now = nav_hosts_in_order();
        if (auto root = find_by_identity(now, host)) {
            const NavHosts nested = enabled_only(hosts_after(now, *root));
            if (!pending_routes().empty()) return_to_roots(nested);
            deliver_pending(nested);
        }
        return true;
    }

    for (const auto& host : enabled_only(fallback_hosts_in_order())) {
        if (!navigate_to(*host, first)) continue;
        deliver_pending({host});
        return true;
    }
    clear_pending_routes();
    return false;
}

}  // namespace

std::uint64_t register_nav_host(NavHost host) {
    const std::uint64_t id = take_nav_host_id();
    auto shared = std::make_shared<const NavHost>(std::move(host));
    add_nav_host(id, shared);
    if (!pending_routes().empty()) navigate_to(*shared, std::string());
    deliver_pending({shared});
    return id;
}

std::uint64_t register_fallback_nav_host(NavHost host) {
    const std::uint64_t id = take_nav_host_id();
    add_fallback_host(id, std::make_shared<const NavHost>(std::move(host)));
    return id;
}

void unregister_nav_host(std::uint64_t id) {
    if (remove_nav_entries(id)) refresh_system_back();
}

bool navigate(const std::string& route) {
    const std::vector<std::string> segments = parse_route(route).segments;
    clear_pending_routes();
    const bool taken = segments.size() <= 1 ? navigate_to_one(segments.empty() ? std::string() : segments.front())
                                            : navigate_nested(segments);
    reconcile_reported_route();
    return taken;
}

void open_route(const std::string& route) {
    if (current_route() == route) return;
    // Quoted: a route may come from a link outside, and a line break in it must not
    // start a log line of its own.
    if (!navigate(route)) YAT_LOG(warn, "yat_core::nav", "requested route {} did not match", debug_quoted(route));
}

bool navigate_back() {
    const bool stepped = [] {
        for (const auto& host : offer_order())
            if (enabled(*host) && go_back(*host)) return true;
        for (const auto& host : enabled_only(fallback_hosts_in_order()))
            if (go_back(*host)) return true;
        return run_back_handlers();
    }();
    reconcile_reported_route();
    return stepped;
}

std::optional<std::string> current_route() {
    const NavHosts snapshot = nav_hosts_in_order();
    if (snapshot.empty()) return std::nullopt;
    std::vector<std::string> segments;
    for (std::size_t index : nesting_order(snapshot)) {
        const NavHost& host = *snapshot[index];
        if (!enabled(host)) continue;
        for (std::string& segment : current_path(host)) segments.push_back(std::move(segment));
    }
    return join_route(segments);
}

}  // namespace yat::core
