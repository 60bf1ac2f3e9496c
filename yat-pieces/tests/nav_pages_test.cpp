// A navigation page as a pane and as a page stack, and a page's body as a row and
// as a region: the toolbar scope and context a pane builds in, the stack's root
// page, toolbars and node events, and the setter a body's node is handed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "widgets_fixture.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/nav/nav_registry.hpp"
#include "yat/core/testing/module_probes.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"
#include "yat/pieces/nav/nav_pages.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

// What a page's content saw while it was built.
struct PageSeen {
    core::ToolbarHost host;
    std::uint8_t placement = 0;
    // A shared pointer, so comparing two of these checks that they are the same predicate object,
    // not that they give the same answer.
    core::ToolbarPredicate check;
    // Empty when the content was built outside any navigation context.
    std::optional<NavContext> context;
    NodeId parent;
    NodeId node;
};

// Content that notes its surroundings while it is built. The toolbar scope and the navigation
// context hold only during the build, so reading them afterwards would show the enclosing state
// instead.
class PageProbe final : public core::Piece {
public:
    PageProbe(std::vector<PageSeen>* seen, bool fail) : seen_(seen), fail_(fail) {}
    NodeId build(const NodeId& parent) override {
        // Fails before it adds a node or a record, so a failed build leaves `seen` at its old
        // length.
        if (fail_) panic("page failed");
        const NodeId node = core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
        seen_->push_back({core::toolbar_scope_host(), core::toolbar_scope_placement(), core::toolbar_scope_visible_when(),
                          current_nav_context(), parent, node});
        return node;
    }

private:
    std::vector<PageSeen>* seen_;
    bool fail_;
};

// Shares one list of observations among the probes of a test. A test builds a page with probe() as
// its content and then inspects `seen`, where entries are in build order.
class NavPagesTest : public testing::WidgetsTest {
public:
    // Returns a factory, not a piece: each time the page builds its content, a new probe is made
    // that reports to the same list.
    NavContent probe(bool fail = false) {
        return std::make_shared<const std::function<core::BoxedPiece()>>(
            [this, fail] { return std::make_unique<PageProbe>(&seen, fail); });
    }
    std::vector<NodeId> children(NodeId node) { return core::TreeInspector::children(*structure, node); }
    std::vector<PageSeen> seen;
};

TEST_F(NavPagesTest, APaneBuildsFilledInAPlacementTwoScopeOnTheInnermostScopeNodeWithTheContextPushed) {
    run([&](auto&) {
        start_widgets();
        const NodeId root = tree->main_root();
        // A plain node that serves only as the enclosing toolbar scope. The pane must attach its
        // toolbars to it without becoming its child.
        const NodeId outer = core::append_native_child(root, "yat.nav_page", core::PropsRef(), core::LayoutParams{});
        const NavContext context = NavContext::make(root);
        const core::ToolbarPredicate outer_check = std::make_shared<const std::function<bool()>>([] { return true; });

        build(std::make_unique<NavPagePane>(NavPage{.context = context, .content = probe()}));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].host, core::ToolbarHost::scope(core::current_window())) << "no scope: on the window";
        EXPECT_EQ(seen[0].placement, 2);

        NodeId pane;
        {
            // Makes `outer` the enclosing scope with placement 1 until the block ends. The pane
            // opens its own scope on top of this one, with placement 2.
            core::ToolbarScopeGuard enclosing(outer, core::current_window(), outer_check, 1);
            pane = build(std::make_unique<NavPagePane>(NavPage{.context = context, .content = probe()}));
            // The probe panics in the middle of the build, with the pane's scope and context
            // already in force. Both must be undone while the exception unwinds, or whatever is
            // built next would inherit them.
            EXPECT_THROW(build(std::make_unique<NavPagePane>(NavPage{.context = context, .content = probe(true)})),
                         Panic);
            EXPECT_EQ(core::toolbar_scope_placement(), 1) << "the pane's scope is popped also on a failure";
            EXPECT_FALSE(current_nav_context()) << "and so is the context";
        }
        // Three panes were built but only two left a record, because the failing probe stops
        // before it writes one.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].host, core::ToolbarHost::scope(outer));
        EXPECT_EQ(seen[1].placement, 2);
        EXPECT_EQ(seen[1].check, outer_check) << "its toolbars show while the enclosing page's do";
        ASSERT_TRUE(seen[1].context);
        EXPECT_EQ(seen[1].context->node, root);
        // Both point to the same handler list, not to equal copies. A handler added from inside
        // the pane is therefore seen by the container's node.
        EXPECT_EQ(seen[1].context->back_handlers, context.back_handlers);
        EXPECT_EQ(tree->parent(pane), root) << "built under its parent, not under the scope node";
        EXPECT_EQ(seen[1].parent, pane) << "the content sits in the filling wrapper";
        EXPECT_EQ(fake->check(*structure), std::vector<std::string>{});
    });
}

TEST_F(NavPagesTest, APaneRegistersTheHostItCarriesForAsLongAsItsOwnerLives) {
    run([&](auto&) {
        start_widgets();
        // A baseline, so that the test does not depend on how many hosts were registered before
        // it.
        const std::size_t before = core::nav_hosts_newest_first().size();
        build(std::make_unique<NavPagePane>(NavPage{.content = probe()}));
        EXPECT_EQ(core::nav_hosts_newest_first().size(), before) << "no host, none registered";

        // The pane's registration hangs on this scope, which lets the test end it at a chosen
        // moment.
        const ScopeKey owner = reactive::create_child_scope();
        reactive::with_owner(owner, [&] {
            // The surrounding context is what puts the host one level deep and gives it order 1.
            with_nav_context(NavContext::make(tree->main_root()), [&] {
                build(std::make_unique<NavPagePane>(NavPage{
                    .content = probe(), .host = core::NavHost{.current_segment = [] { return std::string("pane"); }}}));
            });
        });
        const auto hosts = core::nav_hosts_newest_first();
        ASSERT_EQ(hosts.size(), before + 1);
        // The list is newest first, so the front entry is the host that was just registered.
        EXPECT_EQ(hosts.front()->current_segment(), "pane");
        EXPECT_EQ(hosts.front()->order, 1u) << "one level inside its container";
        reactive::dispose_scope(owner);
        EXPECT_EQ(core::nav_hosts_newest_first().size(), before);
    });
}

TEST_F(NavPagesTest, AStandalonePageStackMakesItsNodeRootPageAndToolbars) {
    run([&](auto& loop) {
        start_widgets();
        std::vector<std::pair<NodeId, core::NavPageProps>> page_props;
        // Puts a recorder in front of the existing answer for new nodes. The capture copies the
        // old function into `next` before the assignment replaces it; without that copy the node
        // would not be created as before.
        recording->answers.create_node = [&, next = recording->answers.create_node](
                                             std::string_view kind, core::PropsRef props,
                                             std::shared_ptr<core::Layout> layout, core::LayoutParams params,
                                             bool native, bool boundary, ScopeKey scope) {
            const NodeId id = next(kind, props, std::move(layout), params, native, boundary, scope);
            // Gives null for nodes made with other props, so only navigation pages are noted,
            // together with the id they were given.
            if (const auto* page = props.get<core::NavPageProps>()) page_props.emplace_back(id, *page);
            return id;
        };
        const ScopeKey owner = reactive::create_child_scope();
        // Built under an owner, so disposing that owner at the end must also withdraw the
        // toolbars.
        const NodeId nav = reactive::with_owner(owner, [&] {
            NavPage page{.title = std::string("Root"), .content = probe()};
            page.toolbars.emplace_back(std::vector{ToolbarItemSpec::button("add", "Add")});
            return build(std::make_unique<NavPageStack>(std::move(page)));
        });
        loop.run_pending();
        EXPECT_EQ(tree->kind(nav), "yat.nav");
        const std::vector<NodeId> pages = children(nav);
        ASSERT_EQ(pages.size(), 1u);
        // Exactly one page was created, the root page, and its id must be the stack's only child.
        ASSERT_EQ(page_props.size(), 1u);
        EXPECT_EQ(page_props[0].first, pages[0]);
        EXPECT_EQ(page_props[0].second.title, "Root");
        EXPECT_FALSE(page_props[0].second.page_flag);
        EXPECT_EQ(page_props[0].second.column, 2);

        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].parent, pages[0]) << "the root content is the root page's";
        EXPECT_EQ(seen[0].host, core::ToolbarHost::scope(pages[0]));
        ASSERT_TRUE(seen[0].context);
        // The content sees the new node as its container, so a stack built inside it would push
        // its pages there and not create another node.
        EXPECT_EQ(seen[0].context->node, nav) << "pieces inside join the stack";

        std::vector<std::string> ids;
        for (const auto& source : core::testing::toolbar_sources()) {
            // Toolbars of the root page belong to that page's scope, not to the window or to the
            // stack's node.
            EXPECT_EQ(source.host, core::ToolbarHost::scope(pages[0]));
            for (const spec::ToolbarItem& item : source.items) ids.push_back(item.id);
        }
        EXPECT_EQ(ids, std::vector<std::string>{"add"});
        reactive::dispose_scope(owner);
        EXPECT_TRUE(core::testing::toolbar_sources().empty()) << "withdrawn with the owner";
    });
}

// The node's events take two ways: a route request goes to the core's navigation, and a back
// report goes to the last entry of the handler list in the context. Both ways end when the owner
// is disposed.
TEST_F(NavPagesTest, TheStackNodeSendsRoutesToNavigationAndBackToTheLastHandlerUntilItsOwnerGoes) {
    run([&](auto& loop) {
        start_widgets();
        const ScopeKey owner = reactive::create_child_scope();
        const NodeId nav = reactive::with_owner(
            owner, [&] { return build(std::make_unique<NavPageStack>(NavPage{.content = probe()})); });
        ASSERT_EQ(seen.size(), 1u);
        // A copy taken out of the page. It shares the handler list with the stack, so handlers
        // added here are the ones the node calls.
        const NavContext context = *seen[0].context;

        fake->emit(nav, core::ev::Back{0});
        loop.run_pending();
        EXPECT_TRUE(context.back_handlers->read()->empty()) << "a back with no handler does nothing";

        fake->emit(nav, core::ev::RouteRequested{"lists"});
        loop.run_pending();
        EXPECT_EQ(navigated, std::vector<std::string>{"lists"}) << "the route reaches the core's navigation";
        // A route request must not touch the back handlers.
        EXPECT_TRUE(context.back_handlers->read()->empty());

        std::vector<std::string> told;
        // Makes a handler that logs its name and whether the view had already popped the page, for
        // example "last 1".
        auto handler = [&](const char* name) {
            return std::make_shared<const std::function<void(bool)>>(
                [&told, name](bool popped) { told.push_back(std::string(name) + (popped ? " 1" : " 0")); });
        };
        context.back_handlers->write()->push_back(handler("first"));
        context.back_handlers->write()->push_back(handler("last"));
        // Both events are queued before the loop runs and are handled in order. 1 arrives as true
        // and 0 as false, and both go to "last", while "first" is not called.
        fake->emit(nav, core::ev::Back{1});
        fake->emit(nav, core::ev::Back{0});
        loop.run_pending();
        EXPECT_EQ(told, (std::vector<std::string>{"last 1", "last 0"}));
        // Calling a handler does not remove it. The entry goes when its page is withdrawn, so the
        // second event still found the same handler.
        EXPECT_EQ(context.back_handlers->read()->size(), 2u) << "the list is left as it was";

        reactive::dispose_scope(owner);
        // Cleared so that an empty list below shows that no new route came through. `told` keeps
        // its two entries instead, and its size must not grow.
        navigated.clear();
        fake->emit(nav, core::ev::Back{0});
        // The node still receives both events, and the handlers are still in the list. Only the
        // end of the owner keeps them from being called.
        fake->emit(nav, core::ev::RouteRequested{"lists"});
        loop.run_pending();
        EXPECT_EQ(told.size(), 2u) << "inert once its owner is gone";
        EXPECT_TRUE(navigated.empty());
    });
}

TEST_F(NavPagesTest, APageStackInsideAContainerJoinsItsNode) {
    run([&](auto&) {
        start_widgets();
        const NavContext context = NavContext::make(tree->main_root());
        // The context is given in the page itself, not through with_nav_context. That is enough
        // for the stack to join the container and return its content's node instead of a "yat.nav"
        // node.
        const NodeId content = build(std::make_unique<NavPageStack>(NavPage{.context = context, .content = probe()}));
        EXPECT_EQ(tree->kind(content), "yat.label") << "no node of its own";
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_TRUE(seen[0].context);
        EXPECT_EQ(seen[0].context->node, context.node);
    });
}

// ---- Bodies --------------------------------------------------------------------------------

TEST_F(NavPagesTest, ARowBodyBuildsItsPartsRunsItsHooksThenHandsItsNodeTheSetter) {
    run([&](auto&) {
        start_widgets();
        // One log for the parts, the hooks and the setter, so their relative order can be checked
        // in a single comparison.
        std::vector<std::string> log;
        std::vector<std::pair<NodeId, NavContentSetter<int>>> setters;
        // Watches property updates for the setter and passes each update on to the previous
        // answer, which was copied into `next` before it is replaced here.
        recording->answers.update_props = [&, next = recording->answers.update_props](NodeId node, core::BoxedProps props,
                                                                                      bool relayout) {
            // The type of the value is part of the type of the setter, so only a setter for int
            // matches here.
            if (const auto* setter = props.get<NavContentSetter<int>>()) {
                setters.emplace_back(node, *setter);
                log.push_back("setter");
            }
            next(node, std::move(props), relayout);
        };
        const auto value = reactive::create_signal(1);
        // Logs when the row asks for the part, which is before the returned probe is built.
        auto part = [&](std::string name) {
            log.push_back(std::move(name));
            return std::make_unique<PageProbe>(&seen, false);
        };
        NodeId inner, outer;
        const NodeId node = nav_page_row_content(
            NavRowContent<int, std::string>{
                .binding = value,
                .rest = "rest",
                .leading = [&](reactive::Signal<int> b) { return part("leading " + std::to_string(b.get_untracked())); },
                .middle = [&](reactive::Signal<int>) { return part("middle"); },
                .trailing = [&](reactive::Signal<int>, const std::string& rest) { return part("trailing " + rest); },
                .on_built = [&](NodeId n, reactive::Signal<int>) { inner = n, log.push_back("on built"); },
                .after_build = [&](NodeId n, reactive::Signal<int>, const std::string& rest) {
                    outer = n;
                    log.push_back("after build " + rest);
                }},
            tree->main_root());
        // The first hook runs once the parts are there, the second once the wrapper is. The setter
        // comes last, so a hook cannot count on the node having it yet.
        EXPECT_EQ(log, (std::vector<std::string>{"leading 1", "middle", "trailing rest", "on built",
                                                 "after build rest", "setter"}));
        EXPECT_EQ(outer, node);
        // The hooks get different nodes: on_built the row itself, after_build the outer node that
        // the function also returns.
        EXPECT_EQ(tree->parent(inner), node) << "the row fills its parent through a wrapper";
        ASSERT_EQ(seen.size(), 3u);
        // The three parts share the row as their direct parent; none has a wrapper in between.
        for (const PageSeen& part_seen : seen) EXPECT_EQ(part_seen.parent, inner) << "the parts side by side";
        ASSERT_EQ(setters.size(), 1u);
        EXPECT_EQ(setters[0].first, node);
        (*setters[0].second.set)(7);
        EXPECT_EQ(value.get_untracked(), 7) << "the setter writes the page's value";
    });
}

TEST_F(NavPagesTest, ARegionBodyHoldsWhatItsBuilderMakesAndIsHandedTheSetter) {
    run([&](auto& loop) {
        start_widgets();
        std::vector<NodeId> setter_nodes;
        std::optional<NavContentSetter<std::string>> setter;
        // The same interception as for the row body, here for a setter of strings. It also keeps
        // the setter, so the test can call it later.
        recording->answers.update_props = [&, next = recording->answers.update_props](NodeId node, core::BoxedProps props,
                                                                                      bool relayout) {
            if (const auto* sent_setter = props.get<NavContentSetter<std::string>>()) {
                setter_nodes.push_back(node);
                setter = *sent_setter;
            }
            next(node, std::move(props), relayout);
        };
        const auto value = reactive::create_signal(std::string("a"));
        // The returned node is the outer wrapper, and it is the one that receives the setter, not
        // the region inside it.
        const NodeId node = nav_page_region_content(
            NavRegionContent<std::string>{.binding = value,
                                          .region = [&]() -> core::BoxedPiece {
                                              return std::make_unique<PageProbe>(&seen, false);
                                          }},
            tree->main_root());
        ASSERT_EQ(seen.size(), 1u);
        // Two steps up from the probe's label: its parent is the region, and the region's parent
        // is the returned node.
        EXPECT_EQ(tree->parent(*tree->parent(seen[0].node)), node) << "the region inside the filling wrapper";
        ASSERT_EQ(setter_nodes, std::vector<NodeId>{node});
        (*setter->set)("b");
        loop.run_pending();
        EXPECT_EQ(value.get_untracked(), "b");
        // Writing the value does not rebuild the region, because its builder never reads the
        // value. A second entry would mean the content was made again.
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_EQ(fake->check(*structure), std::vector<std::string>{});
    });
}

}  // namespace
}  // namespace yat::pieces
