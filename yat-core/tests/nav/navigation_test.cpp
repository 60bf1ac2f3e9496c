// Navigation: routes offered to hosts, segments waiting for nested hosts, the
// current and reported route, back steps and the platform's back button.
#include <map>

#include <gtest/gtest.h>

#include "../core_state.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/nav/nav_collections.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;
using NavLog = std::vector<std::string>;

class Navigation : public CoreTest {};

// A host whose calls are logged as "name.call(argument)".
struct Script {
    std::string name{};
    // A host refuses everything by default, so each test states only what its hosts accept.
    std::function<bool(const std::string&)> shows = [](const std::string&) { return false; };
    std::function<bool(const std::string&)> pushes = [](const std::string&) { return false; };
    std::uint64_t priority = 0;
    // Nesting depth: hosts with 0 compete for the first segment as roots, and larger values lie
    // further inside.
    std::uint64_t order = 0;
    bool enabled = true;
    std::string segment{};
    std::vector<std::string> path{};
    bool goes_back = false;
};

// The callbacks share ownership of the Script, so it lives as long as the host does. The log is
// held by reference and has to outlive every call to the host. Priority, enabled state, segment
// and path are read at each call, while order is copied once when the host is built.
NavHost scripted(NavLog& log, Script s) {
    auto shared = std::make_shared<Script>(std::move(s));
    return NavHost{
        .navigate_to = [&log, shared](const std::string& segment) {
            log.push_back(shared->name + ".show(" + segment + ")");
            return shared->shows(segment);
        },
        .go_back = [&log, shared] {
            log.push_back(shared->name + ".back()");
            return shared->goes_back;
        },
        .current_segment = [shared] { return shared->segment; },
        .push_segment = [&log, shared](const std::string& segment) {
            log.push_back(shared->name + ".push(" + segment + ")");
            return shared->pushes(segment);
        },
        .current_path = [shared] { return shared->path; },
        .priority = [shared] { return shared->priority; },
        .is_enabled = [shared] { return shared->enabled; },
        .order = shared->order,
    };
}

const auto yes = [](const std::string&) { return true; };
// The lambda owns its copy of the text, so the argument may be a temporary.
auto only(std::string wanted) {
    return [wanted = std::move(wanted)](const std::string& segment) { return segment == wanted; };
}

YAT_CORE_TEST(Navigation, SegmentsWaitForTheHostsNestedInsideTheRoot) {
    NavLog log;
    register_nav_host(scripted(log, {.name = "sidebar", .shows = only("lists")}));
    // Only lists is offered to the root. The result is true as soon as that is taken, even though
    // no host exists yet for the other two segments.
    EXPECT_TRUE(navigate("lists/inbox/item7")) << "the first segment was taken";
    EXPECT_EQ(pending_routes(), (std::vector<std::string>{"inbox", "item7"}));

    log.clear();
    register_nav_host(scripted(log, {.name = "picky", .order = 1}));
    // A host that registers while segments wait is first sent to its root, which is what showing
    // the empty segment means, and is then offered the first waiting segment.
    EXPECT_EQ(log, (NavLog{"picky.show()", "picky.push(inbox)"}));
    EXPECT_EQ(pending_routes(), (std::vector<std::string>{"inbox", "item7"})) << "a refusal leaves all pending";

    log.clear();
    register_nav_host(scripted(log, {.name = "stack", .pushes = only("inbox"), .order = 1}));
    // After taking inbox, the host is offered item7 as well and refuses it. A taken segment leaves
    // the list, so item7 alone waits for a host further in.
    EXPECT_EQ(log, (NavLog{"stack.show()", "stack.push(inbox)", "stack.push(item7)"}));
    EXPECT_EQ(pending_routes(), (std::vector<std::string>{"item7"}));

    log.clear();
    register_nav_host(scripted(log, {.name = "detail", .pushes = yes, .order = 2}));
    EXPECT_EQ(log, (NavLog{"detail.show()", "detail.push(item7)"}));
    EXPECT_TRUE(pending_routes().empty());

    log.clear();
    register_nav_host(scripted(log, {.name = "late", .order = 3}));
    EXPECT_TRUE(log.empty()) << "with nothing pending a new host is left at its root";
}

YAT_CORE_TEST(Navigation, AHostBuiltByTheRootReceivesTheRest) {
    NavLog log;
    register_nav_host(scripted(log, {.name = "nested-old", .order = 1}));
    NavHost root = scripted(log, {.name = "root"});
    // Showing the segment registers another host, as building a page would. The list of hosts
    // therefore grows while navigate() is still working through its offers, and it must cope with
    // that.
    root.navigate_to = [&](const std::string& segment) {
        log.push_back("root.show(" + segment + ")");
        register_nav_host(scripted(log, {.name = "page", .pushes = yes, .order = 1}));
        return true;
    };
    register_nav_host(std::move(root));
    log.clear();
    EXPECT_TRUE(navigate("lists/a/b"));
    // nested-old is asked first because its order is higher, and it refuses. It gets no push
    // afterwards, since page has taken both a and b.
    EXPECT_EQ(log, (NavLog{"nested-old.show(lists)", "root.show(lists)", "page.show()", "page.push(a)", "page.push(b)"}))
        << "offered in registration order; nothing left for the hosts after the root";
    EXPECT_TRUE(pending_routes().empty());
}

YAT_CORE_TEST(Navigation, ARootShowingTheFirstSegmentKeepsIt) {
    NavLog log;
    // This host reports lists as its current segment, which matches the first segment of the route
    // used below.
    register_nav_host(scripted(log, {.name = "sidebar", .segment = "lists"}));
    register_nav_host(scripted(log, {.name = "stack", .pushes = yes, .order = 1, .enabled = false}));
    register_nav_host(scripted(log, {.name = "detail", .pushes = yes, .order = 2}));
    log.clear();
    EXPECT_TRUE(navigate("lists/x/y"));
    // The root already shows lists, so it is not called and the log has no sidebar entry.
    // Resetting goes from order 2 to order 1, but the pushes start at the outer host: stack takes
    // x and y, and detail gets nothing.
    EXPECT_EQ(log, (NavLog{"detail.show()", "stack.show()", "stack.push(x)", "stack.push(y)"}))
        << "nested hosts return to their roots innermost first, enabled or not";
}

YAT_CORE_TEST(Navigation, OffersGoByPriorityNestingAndNewestRegistration) {
    NavLog log;
    register_nav_host(scripted(log, {.name = "a"}));
    register_nav_host(scripted(log, {.name = "b"}));
    register_nav_host(scripted(log, {.name = "high", .priority = 5}));
    register_nav_host(scripted(log, {.name = "inner", .order = 1}));
    register_nav_host(scripted(log, {.name = "off", .priority = 9, .enabled = false}));
    register_fallback_nav_host(scripted(log, {.name = "fallback-off", .enabled = false}));
    register_fallback_nav_host(scripted(log, {.name = "fallback"}));
    EXPECT_FALSE(navigate("one"));
    // high leads by its priority of 5, inner comes next by its order of 1, and b is newer than a.
    // off is never asked despite its priority of 9, because it is disabled. Fallback hosts come
    // after all of these, and the disabled one is skipped.
    EXPECT_EQ(log, (NavLog{"high.show(one)", "inner.show(one)", "b.show(one)", "a.show(one)", "fallback.show(one)"}));

    log.clear();
    register_nav_host(scripted(log, {.name = "c", .shows = yes}));
    register_nav_host(scripted(log, {.name = "d", .shows = yes}));
    // A lone slash holds no segment, so the hosts are shown the empty one. The round stops at d,
    // so c, b, a and the fallback are not asked.
    EXPECT_TRUE(navigate("/"));
    EXPECT_EQ(log, (NavLog{"high.show()", "inner.show()", "d.show()"}))
        << "no segment: the hosts return to their roots until one did; of equal hosts the newer is first";
}

YAT_CORE_TEST(Navigation, ARouteNoHostTakesLeavesNothingPending) {
    NavLog log;
    register_nav_host(scripted(log, {.name = "a"}));
    register_fallback_nav_host(scripted(log, {.name = "settings", .shows = only("settings"), .pushes = yes}));
    // The regular host refuses first, then the fallback shows settings and is pushed sync and
    // servers in turn. Nothing is put aside for hosts registered later.
    EXPECT_TRUE(navigate("settings/sync/servers"));
    EXPECT_EQ(log.back(), "settings.push(servers)") << "a fallback host takes the rest itself";

    yat::testing::LogCapture capture(LogLevel::warn);
    // Three routes fail in this part but only two warnings are expected: navigate() reports a
    // refusal through its result, and open_route() through the log.
    EXPECT_FALSE(navigate("x/y"));
    EXPECT_TRUE(pending_routes().empty());
    open_route("x/y");
    // The line break is escaped in the message, so text inside a route cannot pass for a log line
    // of its own.
    open_route("x\nWARN  forged: line");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "WARN  yat_core::nav: requested route \"x/y\" did not match",
                                   "WARN  yat_core::nav: requested route \"x\\nWARN  forged: line\" did not match",
                               }));
}

YAT_CORE_TEST(Navigation, CurrentRouteAndTheReportedRoute) {
    EXPECT_EQ(current_route(), std::nullopt) << "no host";
    NavLog log;
    const auto inner = register_nav_host(scripted(log, {.order = 1, .enabled = false, .path = {"b/c"}}));
    // The empty text says that hosts exist but none contributes, which differs from the nullopt
    // returned when there is no host at all.
    EXPECT_EQ(current_route(), "") << "hosts, none enabled";
    register_nav_host(scripted(log, {.order = 1, .path = {"b/c", "d"}}));
    register_nav_host(scripted(log, {.order = 0, .path = {"lists"}}));
    // Order 0 supplies lists and order 1 supplies b/c and d. The slash within b/c turns into %2F,
    // so that splitting the route again yields three segments and not four. The disabled host adds
    // nothing, though its path also holds b/c.
    EXPECT_EQ(current_route(), "lists/b%2Fc/d") << "nesting order, escaped";
    unregister_nav_host(inner);

    std::vector<std::string> heard;
    set_route_observer([&](const std::string& route, const std::optional<std::string>& detail) {
        heard.push_back(route + "|" + detail.value_or("none"));
    });
    EXPECT_TRUE(heard.empty()) << "installing never calls the observer";
    // The route on show already counts as known, so reconciling finds no difference to report.
    reconcile_reported_route();
    open_route("lists/b%2Fc/d");
    EXPECT_TRUE(heard.empty()) << "the current route: no navigation, nothing to report";
    EXPECT_EQ(log, NavLog{});

    report_route("lists/7", "Groceries");
    // Repeats are judged by the route alone, so a new detail for the same route is not passed on.
    report_route("lists/7", "another detail");
    EXPECT_EQ(heard, (std::vector<std::string>{"lists/7|Groceries"}));
    reconcile_reported_route();
    EXPECT_EQ(heard.back(), "lists/b%2Fc/d|none") << "the shown route differs from the reported one";
    register_nav_host(scripted(log, {.order = 5, .path = {"extra"}}));
    EXPECT_FALSE(navigate("elsewhere"));
    EXPECT_EQ(heard.back(), "lists/b%2Fc/d/extra|none") << "every navigation reconciles, taken or not";
}

YAT_CORE_TEST(Navigation, IdsCountOnUntilReset) {
    NavLog log;
    const auto a = register_nav_host(scripted(log, {}));
    const auto b = register_fallback_nav_host(scripted(log, {.name = "f", .shows = yes}));
    // Hosts, fallback hosts and back handlers draw their ids from one counter, which makes this
    // the third. That lets unregister_nav_host() accept the id of any of the three kinds.
    EXPECT_EQ(register_back_handler({}), 3u);
    unregister_nav_host(a);
    unregister_nav_host(b);
    // An id that nobody holds is ignored.
    unregister_nav_host(99);
    EXPECT_FALSE(navigate("x")) << "the fallback host is gone too";
    // Ids of removed entries are not handed out again, so unregistering late with an old id cannot
    // hit a newer host. Only the reset starts over at 1.
    EXPECT_EQ(register_nav_host(scripted(log, {})), 4u);
    reset_nav_state();
    EXPECT_EQ(register_nav_host(scripted(log, {})), 1u);
}

// ---- Back -----------------------------------------------------------------------------

YAT_CORE_TEST(Navigation, BackStepsThroughHostsFallbacksThenHandlers) {
    NavLog log;
    register_nav_host(scripted(log, {.name = "a", .goes_back = true}));
    register_nav_host(scripted(log, {.name = "b", .priority = 1}));
    register_fallback_nav_host(scripted(log, {.name = "settings", .goes_back = true}));
    int handled = 0;
    register_back_handler({.handle = [&] { ++handled; }});
    EXPECT_TRUE(navigate_back());
    // b is asked first for its priority of 1 but cannot step back, so a does. The first success
    // ends the search, and neither the fallback host nor the handler is reached.
    EXPECT_EQ(log, (NavLog{"b.back()", "a.back()"}));

    // Each reset clears the stage before it, so the next one gets its turn: first the fallback
    // host, then the handler, and at last nothing, which gives false.
    reset_nav_state();
    log.clear();
    register_fallback_nav_host(scripted(log, {.name = "settings", .goes_back = true}));
    EXPECT_TRUE(navigate_back());
    reset_nav_state();
    register_back_handler({.handle = [&] { ++handled; }});
    EXPECT_TRUE(navigate_back());
    EXPECT_EQ(handled, 1);
    reset_nav_state();
    EXPECT_FALSE(navigate_back());
    EXPECT_EQ(log, (NavLog{"settings.back()"}));
}

YAT_CORE_TEST(Navigation, TheDeepestReadyHandlerOfTheHighestPriorityTakesSystemBack) {
    // Node n's parent is node n - 1: root 1, list 2, row 3.
    self.host->answers.parent = [](NodeId node) -> std::optional<NodeId> {
        // Depth comes from following parents until there is none, so the chain has to end at the
        // root.
        if (node.index <= 1) return std::nullopt;
        return NodeId{1, node.index - 1};
    };
    NavLog log;
    auto handler = [&](std::string name, NodeId node, std::uint64_t priority, bool ready = true) {
        return register_back_handler({.node = node,
                                      .priority = [=] { return priority; },
                                      .is_ready = [=] { return ready; },
                                      .handle = [&log, name] { log.push_back(name); }});
    };
    handler("root", {1, 1}, 0);
    handler("row", {1, 3}, 0);
    const auto list = handler("list", {1, 2}, 0);
    handler("unready-dialog", {1, 1}, 7, false);
    handle_system_back();
    // Three ready handlers share priority 0, and row is the deepest, with two parents above it.
    // unready-dialog has priority 7 but is passed over because it is not ready.
    EXPECT_EQ(log, NavLog{"row"});

    const auto dialog = handler("dialog", {1, 1}, 7);
    handler("row-again", {1, 3}, 0);
    handle_system_back();
    EXPECT_EQ(log.back(), "dialog") << "priority before depth";
    unregister_nav_host(dialog);
    handle_system_back();
    EXPECT_EQ(log.back(), "row-again") << "newest first among equals";

    // With no parents all nodes are equally deep, so only age separates root, row and row-again,
    // and the newest of them runs.
    self.host->answers.parent = [](NodeId) -> std::optional<NodeId> { return std::nullopt; };
    unregister_nav_host(list);
    EXPECT_TRUE(run_back_handlers());
    EXPECT_EQ(log.back(), "row-again");
}

YAT_CORE_TEST(Navigation, TheBackendHearsWhenABackHandlerIsAvailable) {
    // Reads the host's whole call record each time, so the result holds every value sent since the
    // test began and the size checks count from there.
    auto told = [&] {
        std::vector<std::string> values;
        for (const auto& call : self.host->calls())
            if (call.op == TreeOp::set_system_back_enabled) values.push_back(call.args);
        return values;
    };
    yat::testing::LogCapture capture(LogLevel::debug);
    handle_system_back();
    post_event(CoreEvent::untargeted, ev::Back{});  // the platform's back command
    dispatch_events();
    // Both values are false although nothing changed in between: a back command that no handler
    // can take sends the release again. refresh_system_back() further down sends a value only when
    // it differs from the last one.
    EXPECT_EQ(told(), (std::vector<std::string>{"false", "false"})) << "released again each time";
    EXPECT_EQ(capture.count("DEBUG yat_core::nav: yat: system back with no enabled handler; releasing it"), 2u);

    bool enabled = true;
    const auto id = register_back_handler({.is_enabled = [&] { return enabled; }});
    // Registering an enabled handler is enough to tell the backend; no separate refresh is called
    // here.
    EXPECT_EQ(told().back(), "true");
    refresh_system_back();
    EXPECT_EQ(told().size(), 3u) << "unchanged: not told again";
    enabled = false;
    // is_enabled reads a plain variable, so nothing notices the change above until the handler is
    // asked again during a dispatch pass.
    post_event(0, ev::Flag{1});  // any dispatch pass refreshes it
    dispatch_events();
    EXPECT_EQ(told().back(), "false");
    enabled = true;
    // The tree is in use while the callback runs, so the refresh asked for inside it cannot reach
    // the host there. It is carried out later, and the backend has heard the value by the time of
    // the next check.
    with_tree([&](TreeHost&) { refresh_system_back(); });
    EXPECT_EQ(told().back(), "true") << "deferred until the tree was free";
    unregister_nav_host(id);
    EXPECT_EQ(told(), (std::vector<std::string>{"false", "false", "true", "false", "true", "false"}));
}

// ---- Saved state ----------------------------------------------------------------------

YAT_CORE_TEST(Navigation, StatesGoThroughTheInstalledStore) {
    EXPECT_FALSE(nav_store_installed());
    // Without a store, loading yields nullopt and saving is accepted without an error, so hosts
    // can call both unconditionally.
    EXPECT_EQ(load_nav_state("stack"), std::nullopt);
    save_nav_state("stack", "ignored");

    struct Store : NavStateStore {
        std::map<std::string, std::string> saved;
        std::optional<std::string> load(const std::string& key) override {
            // A store may use navigation itself.
            if (key == "nested") install_nav_store(nullptr);
            auto found = saved.find(key);
            return found == saved.end() ? std::nullopt : std::optional(found->second);
        }
        void save(const std::string& key, const std::string& state) override { saved[key] = state; }
    };
    auto store = std::make_shared<Store>();
    install_nav_store(store);
    save_nav_state("stack", "lists/1");
    EXPECT_EQ(load_nav_state("stack"), "lists/1");
    EXPECT_EQ(load_nav_state("nested"), std::nullopt);
    EXPECT_FALSE(nav_store_installed());
}

// ---- Registries -----------------------------------------------------------------------

YAT_CORE_TEST(Navigation, PendingRoutesAndTheLastRoute) {
    struct Case {
        std::vector<std::string> segments;
        std::vector<std::string> kept;
    };
    // The first segment is dropped because the root takes it: a, b, c leaves b and c, while a
    // single segment or an empty list leaves nothing.
    for (const auto& c : {Case{{"a"}, {}}, Case{{"a", "b", "c"}, {"b", "c"}}, Case{{}, {}}}) {
        set_pending_routes(c.segments);
        EXPECT_EQ(pending_routes(), c.kept) << c.segments.size() << " segments";
    }
    set_pending_routes({"a", "b", "c"});
    pop_pending_route();
    EXPECT_EQ(pending_routes(), std::vector<std::string>{"c"});
    pop_pending_route();
    pop_pending_route();
    EXPECT_TRUE(pending_routes().empty()) << "popping an empty list does nothing";

    // The last route starts out as the empty text, so setting that changes nothing. The result
    // says whether the stored text changed.
    EXPECT_FALSE(set_last_route("")) << "the stored text";
    EXPECT_TRUE(set_last_route("lists/1"));
    EXPECT_FALSE(set_last_route("lists/1"));
    // A nullopt is stored as the empty text, so last_route() cannot tell a state without hosts
    // from an empty route.
    refresh_last_route(std::nullopt);
    EXPECT_EQ(last_route(), "");
}

YAT_CORE_TEST(Navigation, HostsListBothWaysAndAResetKeepsTheReportedRoute) {
    auto a = std::make_shared<const NavHost>(NavHost{.order = 1});
    auto b = std::make_shared<const NavHost>(NavHost{.order = 2});
    // These calls sit below the registering functions: the caller supplies the id and the counter
    // does not move, so the test sets next_nav_host_id by hand further down.
    add_nav_host(1, a);
    add_nav_host(2, b);
    EXPECT_EQ(nav_hosts_in_order(), (NavHosts{a, b}));
    EXPECT_EQ(nav_hosts_newest_first(), (NavHosts{b, a}));
    add_fallback_host(3, std::make_shared<const NavHost>(NavHost{.order = 9}));
    EXPECT_EQ(fallback_hosts_in_order().at(0)->order, 9u);
    add_back_handler(4, std::make_shared<const BackHandler>());
    set_last_route("kept");
    set_pending_routes({"x", "y"});
    navigation_group().next_nav_host_id = 5;
    navigation_group().system_back_enabled = true;

    // The counter goes back to 1 as well, so ids kept from before a reset may later belong to
    // other entries and must not be used again.
    reset_nav_state();
    EXPECT_TRUE(nav_hosts_in_order().empty());
    EXPECT_TRUE(fallback_hosts_in_order().empty());
    EXPECT_TRUE(back_handlers_newest_first().empty());
    EXPECT_TRUE(pending_routes().empty());
    EXPECT_EQ(navigation_group().next_nav_host_id, 1u);
    EXPECT_FALSE(navigation_group().system_back_enabled);
    EXPECT_EQ(last_route(), "kept") << "the reset leaves the last route";
}

// ---- Collection steps -----------------------------------------------------------------

TEST(NavCollections, RemovalKeepsOrderAndIndicesAreChecked) {
    auto host = [](std::uint64_t order) { return std::make_shared<const NavHost>(NavHost{.order = order}); };
    // The id 1 occurs twice, so the removal has to go through the whole list and not stop at the
    // first match.
    HostEntries<NavHost> entries{{1, host(10)}, {2, host(20)}, {1, host(30)}, {3, host(40)}};
    // The removed entries come back in their old order, 10 and then 30, while 20 and 40 close up
    // in place. As the caller receives them, it decides when its references to those hosts are
    // dropped.
    const auto removed = remove_host_entries(entries, 1);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[1].second->order, 30u);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second->order, 20u);
    EXPECT_EQ(entries[1].second->order, 40u);

    const NavHosts hosts{host(0), host(1), host(2)};
    // The result follows the order of the picks and not that of the hosts, so 2, 0 gives the last
    // host and then the first.
    const std::size_t picks[] = {2, 0};
    EXPECT_EQ(hosts_at_indices(hosts, picks), (NavHosts{hosts[2], hosts[0]}));
    // Three hosts have the indices 0 to 2, so 3 is the first value out of range; it causes a panic
    // instead of a read past the end.
    const std::size_t beyond[] = {3};
    EXPECT_THROW(hosts_at_indices(hosts, beyond), Panic);

    const BackHandlers handlers{std::make_shared<const BackHandler>(), std::make_shared<const BackHandler>()};
    // Pairing stops at the shorter list: three depths with two handlers give two pairs, and a
    // single depth gives one.
    EXPECT_EQ(pair_depths_with_hosts({4, 5, 6}, handlers).size(), 2u);
    EXPECT_EQ(pair_depths_with_hosts({4}, handlers).at(0).first, 4u);
}

}  // namespace
}  // namespace yat::core
