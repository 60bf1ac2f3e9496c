// System back: back steps through hosts and back handlers, and the platform's
// back button, which is on exactly while some back handler could take a step.
#include <algorithm>

#include "host_calls.hpp"
#include "nav/navigation_group.hpp"
#include "yat/base/log.hpp"
#include "yat/core/deferred/deferred.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/nav/nav_collections.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

namespace {

using namespace nav_calls;

bool some_back_handler_available() {
    const BackHandlers handlers = back_handlers_newest_first();
    return reactive::untrack([&] {
        return std::ranges::any_of(handlers, [](const auto& handler) { return available(*handler); });
    });
}

}  // namespace

std::uint64_t register_back_handler(BackHandler handler) {
    const std::uint64_t id = take_nav_host_id();
    add_back_handler(id, std::make_shared<const BackHandler>(std::move(handler)));
    refresh_system_back();
    return id;
}

bool run_back_handlers() {
    BackHandlers handlers = back_handlers_newest_first();
    if (handlers.empty()) return false;
    // Depths need the tree's parent links; while the tree is busy or missing
    // every handler counts as a root.
    std::vector<std::size_t> depths(handlers.size(), 0);
    if (auto borrow = TreeBorrow::try_take()) depths = nav_host_depths(handlers, borrow->tree());
    struct Ranked {
        std::uint64_t priority;
        std::size_t depth;
        std::shared_ptr<const BackHandler> handler;
    };
    std::vector<Ranked> ranked;
    for (auto& [depth, handler] : pair_depths_with_hosts(std::move(depths), std::move(handlers)))
        ranked.push_back({priority(*handler), depth, std::move(handler)});
    // Newest first among equals: the snapshot's order, kept by the stable sort.
    std::ranges::stable_sort(ranked, [](const Ranked& a, const Ranked& b) {
        if (a.priority != b.priority) return a.priority > b.priority;
        return a.depth > b.depth;
    });
    return reactive::untrack([&] {
        for (const Ranked& entry : ranked) {
            if (!available(*entry.handler)) continue;
            if (entry.handler->handle) entry.handler->handle();
            return true;
        }
        return false;
    });
}

void handle_system_back() {
    if (!run_back_handlers()) {
        YAT_LOG(debug, "yat_core::nav", "yat: system back with no enabled handler; releasing it");
        // Forces the refresh below to tell the backend again.
        navigation_group().system_back_enabled = true;
    }
    refresh_system_back();
}

void refresh_system_back() {
    const bool available_now = some_back_handler_available();
    if (available_now == navigation_group().system_back_enabled) return;
    if (tree_borrowed()) {
        run_or_defer([] { refresh_system_back(); });
        return;
    }
    auto borrow = TreeBorrow::try_take();
    if (!borrow) return;  // the backend hears it once a tree is installed
    borrow->tree().set_system_back_enabled(available_now);
    navigation_group().system_back_enabled = available_now;
}

// The dispatcher's hand-overs: the untargeted back event, and the checks after
// every dispatch pass.
namespace handoff {
void system_back() { handle_system_back(); }
void publish_route_if_changed() { reconcile_reported_route(); }
void update_system_back_enabled() { refresh_system_back(); }
}  // namespace handoff

}  // namespace yat::core
