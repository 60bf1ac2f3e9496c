// The page stack over the real tree: pages in step with the path (prefix kept,
// pops last first), what the "yat.nav" node hears, native back with and without
// the page already popped, the nav host's answers, saved and restored paths,
// the toolbar scopes of restored pages, and a stack nested in another's page.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "widgets_fixture.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/nav/nav_registry.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"
#include "yat/pieces/nav/nav_stack.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {
namespace {

namespace upd = core::nav_page_update;

// A minimal route for the stack: `id` doubles as the saved segment, and the title is derived from
// it. For "a" the segment is "a" and the title "T a", which is where expected texts such as "push
// T a" come from.
struct PageRoute {
    std::string id;
    std::string segment() const { return id; }
    std::string title() const { return "T " + id; }
    static std::optional<PageRoute> parse(std::string_view segment) {
        // "bad" is the one segment that is refused, so a test can provoke a failed parse at will.
        // Any other text, even an empty one, becomes a route.
        if (segment == "bad") return std::nullopt;
        return PageRoute{std::string(segment)};
    }
    // Member-wise equality lets the tests compare whole paths, and it decides here whether two
    // routes are the same page: equal ids, nothing else.
    friend bool operator==(const PageRoute&, const PageRoute&) = default;
};
using Path = std::vector<PageRoute>;

// Builds a path from bottom to top, so the last id is the page on top.
Path path_of(std::initializer_list<const char*> ids) {
    Path out;
    for (const char* id : ids) out.push_back({id});
    return out;
}

// Keeps the latest state for each key and, apart from that, a log of the writes. A test can seed a
// state before it builds a stack, or count how often a stack wrote.
class MemoryNavStore final : public core::NavStateStore {
public:
    std::optional<std::string> load(const std::string& key) override {
        auto found = saved.find(key);
        // A missing key gives nullopt, while a stored empty string is returned as a value. The two
        // must stay apart, because an empty path is saved as "".
        return found == saved.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void save(const std::string& key, const std::string& state) override {
        saved[key] = state;
        // The map overwrites, so only this log shows repeated writes and their order.
        saves.emplace_back(key, state);
    }
    std::map<std::string, std::string> saved;
    std::vector<std::pair<std::string, std::string>> saves;
};

// Records the toolbar check it was built under.
class CheckProbe final : public core::Piece {
public:
    explicit CheckProbe(std::vector<core::ToolbarPredicate>* checks) : checks_(checks) {}
    NodeId build(const NodeId& parent) override {
        // Stores the predicate itself, not its answer, so that it can be asked again after the
        // path has moved. Entries are in build order, with a stack's root content before its
        // pushed pages.
        checks_->push_back(core::toolbar_scope_visible_when());
        return core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
    }

private:
    // Not owned. It points at the fixture's vector, which has to outlive the probes.
    std::vector<core::ToolbarPredicate>* checks_;
};

// What the node heard, as short texts: "push T a", "pop", "title T b", "back 1".
std::string said(const core::NavPageUpdate& update) {
    if (const auto* push = std::get_if<upd::Push>(&update)) return "push " + push->title;
    if (std::holds_alternative<upd::Pop>(update)) return "pop";
    if (const auto* title = std::get_if<upd::SetTitle>(&update)) return "title " + title->title;
    if (const auto* back = std::get_if<upd::BackAvailable>(&update)) return back->available ? "back 1" : "back 0";
    // An update of another kind still leaves an entry, so it breaks the comparison instead of
    // passing unnoticed.
    return "other";
}

// Ties one path signal, one in-memory store and the list of toolbar checks to the stacks under
// test. A test calls begin() first, builds a stack from make_stack(), changes `path`, lets the
// loop run, and then reads the effect through heard() and pages().
class NavPageStackTest : public testing::WidgetsTest {
public:
    void begin() {
        start_widgets();
        store = std::make_shared<MemoryNavStore>();
        // Installed before a stack is built, because a stack with a key loads its saved path while
        // it is being built.
        core::install_nav_store(store);
        path = reactive::create_signal(Path{});
    }
    NavStack<PageRoute> make_stack() {
        // The stack takes whatever signal `path` holds at this moment. A test that wants an
        // independent stack assigns a new signal to `path` before it calls make_stack().
        NavStack<PageRoute> stack(path, std::make_unique<CheckProbe>(&checks));
        // The destination ignores the route and builds another probe, so each pushed page adds one
        // entry to `checks`.
        stack.destination = std::make_shared<const std::function<core::BoxedPiece(const PageRoute&)>>(
            [this](const PageRoute&) -> core::BoxedPiece { return std::make_unique<CheckProbe>(&checks); });
        return stack;
    }
    NodeId build_stack(NavStack<PageRoute> stack) {
        // Taken by value, so a test can set the handler or the key first and then move the stack
        // in.
        return build(std::make_unique<NavStack<PageRoute>>(std::move(stack)));
    }
    std::vector<std::string> heard(NodeId node) {
        std::vector<std::string> out;
        for (const auto& update : sent<core::NavPageUpdate>(node)) out.push_back(said(update));
        // Reading also drains: the next call reports only what came after this one. It clears the
        // patches of other nodes too, so read those before calling heard().
        widget_patches.clear();
        return out;
    }
    std::vector<NodeId> pages(NodeId nav) {
        std::vector<NodeId> out;
        // Counts the root page as well: a stack with an empty path has one page, and a path of n
        // routes has n + 1. Children the tree no longer contains are left out.
        for (NodeId child : core::TreeInspector::children(*structure, nav))
            if (tree->contains(child)) out.push_back(child);
        return out;
    }
    std::vector<bool> active() {
        std::vector<bool> out;
        // A missing predicate counts as not active, and a present one is evaluated now rather than
        // when its page was built.
        for (const auto& check : checks) out.push_back(check && (*check)());
        return out;
    }

    std::shared_ptr<MemoryNavStore> store;
    reactive::Signal<Path> path;
    std::vector<core::ToolbarPredicate> checks;
};

TEST_F(NavPageStackTest, PagesFollowThePathKeepingTheCommonPrefix) {
    run([&](auto& loop) {
        begin();
        const NodeId nav = build_stack(make_stack());
        EXPECT_EQ(tree->kind(nav), "yat.nav");
        ASSERT_EQ(pages(nav).size(), 1u);
        // An empty path sends nothing while the stack is built, not even a title.
        EXPECT_EQ(heard(nav), std::vector<std::string>{});

        path.set(path_of({"a", "b", "c"}));
        // The new path reaches the node when the pending work runs, so what the node heard is read
        // after this call.
        loop.run_pending();
        // Pages are pushed from the bottom up, and the title follows once, for the new top page,
        // not once for each push.
        EXPECT_EQ(heard(nav), (std::vector<std::string>{"push T a", "push T b", "push T c", "title T c"}));
        const std::vector<NodeId> before = pages(nav);
        ASSERT_EQ(before.size(), 4u);

        path.set(path_of({"a", "b", "c"}));
        loop.run_pending();
        EXPECT_EQ(heard(nav), std::vector<std::string>{}) << "an equal path changes nothing";

        path.set(path_of({"a", "x"}));
        loop.run_pending();
        // Old path a, b, c and new path a, x share one route. That leaves 3 - 1 = 2 pops, then one
        // push for x, then the title of the new top.
        EXPECT_EQ(heard(nav), (std::vector<std::string>{"pop", "pop", "push T x", "title T x"}));
        const std::vector<NodeId> after = pages(nav);
        ASSERT_EQ(after.size(), 3u);
        // Index 0 is the root page, so index 1 is the page of "a". The same node id proves it was
        // kept, not removed and built again.
        EXPECT_EQ(after[1], before[1]) << "the prefix's page stays";
        EXPECT_FALSE(tree->contains(before[2]));
        EXPECT_FALSE(tree->contains(before[3]));

        path.set({});
        loop.run_pending();
        // Without pushed pages there is no top title to send, so the pops stand alone.
        EXPECT_EQ(heard(nav), (std::vector<std::string>{"pop", "pop"}));
        EXPECT_EQ(pages(nav).size(), 1u);
        EXPECT_EQ(fake->check(*structure), std::vector<std::string>{});
    });
}

// The number in a Back event tells whether the view has already removed the page: 1 means it has,
// 0 means the stack still has to do it. Only in the second case can the handler stop the step.
TEST_F(NavPageStackTest, NativeBackPopsWithoutAPopWhenTheViewAlreadyDidAndAsksTheHandlerOtherwise) {
    run([&](auto& loop) {
        begin();
        int asked = 0;
        bool take_over = true;
        NavStack<PageRoute> stack = make_stack();
        // Captures by reference, so changing `take_over` later changes the answer of the handler
        // already inside the stack.
        stack.back_handler = std::make_shared<const std::function<bool(const NavStackPop&)>>(
            [&](const NavStackPop&) {
                ++asked;
                return take_over;
            });
        const NodeId nav = build_stack(std::move(stack));
        path.set(path_of({"a", "b"}));
        loop.run_pending();
        // With a back handler set, the node also hears that back is available, after the pushes
        // and before the title. The stack in the previous test has no handler and sends no such
        // update.
        EXPECT_EQ(heard(nav), (std::vector<std::string>{"push T a", "push T b", "back 1", "title T b"}));

        // The page is already gone from the view, so the path shrinks to match. Sending "pop" as
        // well would remove a second page there, and asking the handler would come too late.
        fake->emit(nav, core::ev::Back{1});
        loop.run_pending();
        EXPECT_EQ(path.get_untracked(), path_of({"a"}));
        EXPECT_EQ(heard(nav), (std::vector<std::string>{"title T a"})) << "the view popped the page itself";
        EXPECT_EQ(asked, 0);

        // Nothing has been popped yet, so the handler is asked first. Its true means it has dealt
        // with the step, and the path stays as it is.
        fake->emit(nav, core::ev::Back{0});
        loop.run_pending();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(path.get_untracked(), path_of({"a"})) << "the handler took the step over";

        // Now the handler declines. The stack shortens the path itself, tells the view to pop, and
        // withdraws the back offer because no pushed page is left.
        take_over = false;
        fake->emit(nav, core::ev::Back{0});
        loop.run_pending();
        EXPECT_EQ(path.get_untracked(), Path{});
        EXPECT_EQ(heard(nav), (std::vector<std::string>{"pop", "back 0"}));

        fake->emit(nav, core::ev::Back{0});
        loop.run_pending();
        EXPECT_EQ(asked, 2) << "a back report without pushed pages does nothing";
    });
}

TEST_F(NavPageStackTest, TheHostAnswersRoutesAndBack) {
    run([&](auto& loop) {
        begin();
        build_stack(make_stack());
        // The list starts with the newest host, so the front one belongs to the stack built on the
        // line before.
        const std::shared_ptr<const core::NavHost> host = core::nav_hosts_newest_first().front();
        // Turns the yes-or-no answers into text, so the actions in the table can share one return
        // type.
        auto b = [](bool v) { return std::string(v ? "true" : "false"); };
        auto joined = [](const std::vector<std::string>& parts) {
            std::string out;
            for (const auto& part : parts) out += (out.empty() ? "" : "|") + part;
            return out;
        };
        // One action on the host, its immediate answer and the path expected once pending work has
        // run. The steps share one stack, so each starts from the path its predecessor left, and
        // reordering them changes the expected values.
        struct Step {
            const char* name;
            std::function<std::string()> act;
            std::string answer;
            Path after;
        };
        const Step steps[] = {
            {"current at the root", [&] { return host->current_segment(); }, "", {}},
            {"back at the root", [&] { return b(host->go_back()); }, "false", {}},
            {"the empty segment at the root", [&] { return b(host->navigate_to("")); }, "false", {}},
            {"accept pushes", [&] { return b(host->push_segment("a")); }, "true", path_of({"a"})},
            {"accept again", [&] { return b(host->push_segment("b")); }, "true", path_of({"a", "b"})},
            {"a refused parse", [&] { return b(host->push_segment("bad")); }, "false", path_of({"a", "b"})},
            {"current", [&] { return host->current_segment(); }, "b", path_of({"a", "b"})},
            {"path", [&] { return joined(host->current_path()); }, "a|b", path_of({"a", "b"})},
            {"a non-empty segment", [&] { return b(host->navigate_to("a")); }, "false", path_of({"a", "b"})},
            {"back pops one", [&] { return b(host->go_back()); }, "true", path_of({"a"})},
            {"the empty segment clears", [&] { return b(host->navigate_to("")); }, "true", {}},
        };
        for (const Step& step : steps) {
            // The answer is checked before the loop runs and the path after it, so the host must
            // answer at once, without waiting for the pages to follow.
            EXPECT_EQ(step.act(), step.answer) << step.name;
            loop.run_pending();
            EXPECT_EQ(path.get_untracked(), step.after) << step.name;
        }
        EXPECT_TRUE(host->is_enabled());
        EXPECT_EQ(host->priority(), 0u);
        // Order 0 belongs to a stack that is not nested. A host registered inside a container's
        // context gets 1 in the pane test of nav_pages_test.cpp.
        EXPECT_EQ(host->order, 0u);
    });
}

TEST_F(NavPageStackTest, SavesFromTheFirstRunAndRestoresOnlyAWholePath) {
    run([&](auto& loop) {
        begin();
        build_stack(make_stack());
        EXPECT_TRUE(store->saves.empty()) << "no key, no save";

        auto with_key = [&](const char* key) {
            NavStack<PageRoute> stack = make_stack();
            stack.state_key = key;
            return stack;
        };
        // A fresh signal separates the stack built next from the earlier one. It has to be
        // assigned before with_key() runs, since make_stack() reads `path` there.
        path = reactive::create_signal(Path{});
        build_stack(with_key("first"));
        ASSERT_EQ(store->saves.size(), 1u);
        // The first save happens while the stack is built, before any change, and stores the empty
        // path as "".
        EXPECT_EQ(store->saves[0], (std::pair<std::string, std::string>("first", "")));
        path.set(path_of({"a/1", "b"}));
        loop.run_pending();
        // The slash inside "a/1" becomes %2F, so the plain slash remains free as the separator:
        // "a/1" and "b" give "a%2F1/b".
        EXPECT_EQ(store->saved["first"], "a%2F1/b") << "segments are escaped, then joined";

        // "a" would parse and "bad" would not. The result is an empty path, not the readable part
        // [a].
        store->saved["broken"] = "a/bad";
        path = reactive::create_signal(Path{});
        build_stack(with_key("broken"));
        EXPECT_EQ(path.get_untracked(), Path{}) << "one refused segment drops the saved path";

        store->saved["escaped"] = "a%2F1/b";
        path = reactive::create_signal(Path{});
        build_stack(with_key("escaped"));
        // The way back: the text is split at plain slashes and then unescaped, giving two routes
        // instead of three. The path is already in place when the build returns, with no loop run
        // needed.
        EXPECT_EQ(path.get_untracked(), path_of({"a/1", "b"}));
    });
}

TEST_F(NavPageStackTest, ARestoredPathPushesItsPagesAndOnlyTheTopScopeIsActive) {
    run([&](auto&) {
        begin();
        // Seeded before the build, since that is when the state is read.
        store->saved["stack"] = "a/b";
        NavStack<PageRoute> stack = make_stack();
        stack.state_key = "stack";
        const NodeId nav = build_stack(std::move(stack));
        EXPECT_EQ(pages(nav).size(), 3u);
        // No pending work was run, so the restored pages were pushed by the build itself. The
        // updates match those of setting the path to a, b by hand.
        EXPECT_EQ(heard(nav), (std::vector<std::string>{"push T a", "push T b", "title T b"}));
        // Entries follow build order, so the single true belongs to "b", the top page. Toolbars of
        // covered pages stay inactive.
        EXPECT_EQ(active(), (std::vector<bool>{false, false, true})) << "root, a, b";
    });
}

TEST_F(NavPageStackTest, ANestedStackJoinsTheOuterNodeAndTakesItsPagesAlongWhenItGoes) {
    run([&](auto& loop) {
        begin();
        const NodeId outer = build_stack(make_stack());
        const NavContext context = [&] {
            // The outer stack's context, as its pages see it.
            std::optional<NavContext> seen;
            struct Capture final : core::Piece {
                std::optional<NavContext>* out;
                explicit Capture(std::optional<NavContext>* o) : out(o) {}
                NodeId build(const NodeId& parent) override {
                    *out = current_nav_context();
                    return core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
                }
            };
            // This path stays empty, so the helper stack adds no pushed pages. Its only job is to
            // build the capturing piece as root content and so fill `seen` before it is read.
            auto capture_path = reactive::create_signal(Path{});
            NavStack<PageRoute> probe(capture_path, std::make_unique<Capture>(&seen));
            with_nav_context(NavContext::make(outer), [&] { build(std::make_unique<NavStack<PageRoute>>(std::move(probe))); });
            return *seen;
        }();
        EXPECT_EQ(context.node, outer);

        auto inner_path = reactive::create_signal(Path{});
        // The inner stack gets an owner of its own, so that disposing it ends this stack and
        // leaves the outer one standing.
        const ScopeKey owner = reactive::create_child_scope();
        NodeId root_content;
        reactive::with_owner(owner, [&] {
            with_nav_context(context, [&] {
                NavStack<PageRoute> inner(inner_path, std::make_unique<CheckProbe>(&checks));
                // Having a handler at all is what makes the back updates below appear. It is not
                // called in this test, which emits no Back event.
                inner.back_handler = std::make_shared<const std::function<bool(const NavStackPop&)>>(
                    [](const NavStackPop&) { return false; });
                root_content = build(std::make_unique<NavStack<PageRoute>>(std::move(inner)));
            });
        });
        EXPECT_EQ(tree->kind(root_content), "yat.label") << "no node of its own";
        // Measured as a baseline, so the checks below depend only on the pages the inner stack
        // adds or removes.
        const std::size_t outer_pages = pages(outer).size();
        heard(outer);
        inner_path.set(path_of({"x", "y"}));
        loop.run_pending();
        EXPECT_EQ(pages(outer).size(), outer_pages + 2);
        EXPECT_EQ(heard(outer), (std::vector<std::string>{"push T x", "push T y", "back 1", "title T y"}));
        // One back handler for each pushed page: x and y give two entries in the list shared
        // through the context.
        EXPECT_EQ(context.back_handlers->read()->size(), 2u);

        reactive::dispose_scope(owner);
        // The teardown is complete when dispose_scope returns, without a loop run: the back offer
        // goes first, then one pop for each of the two pages.
        EXPECT_EQ(heard(outer), (std::vector<std::string>{"back 0", "pop", "pop"}));
        EXPECT_EQ(pages(outer).size(), outer_pages);
        EXPECT_TRUE(context.back_handlers->read()->empty());
        EXPECT_EQ(fake->check(*structure), std::vector<std::string>{});
    });
}

TEST_F(NavPageStackTest, APopCountsDownPendingNativePopsAndAGoneNodeIsLeftAlone) {
    run([&](auto& loop) {
        begin();
        // Works on the context directly, without a stack: the main root stands in as the node that
        // hears the pops.
        NavContext context = NavContext::make(tree->main_root());
        // One pop already made by the view and not yet matched by a withdrawn page.
        Guarded<std::uint64_t> pending{1};
        const NodeId a = nav_page_node(context.node, core::BoxedProps::make(core::NavPageProps{"a", false, 0}),
                                       context.page_sizes);
        const NodeId b = nav_page_node(context.node, core::BoxedProps::make(core::NavPageProps{"b", false, 0}),
                                       context.page_sizes);
        // Gives the list one entry for each of the two pages. A withdrawal removes one entry, so
        // the list must end up empty.
        context.back_handlers->write()->resize(2);
        heard(context.node);
        // The last page goes first. The pending count falls from 1 to 0 and the pop is swallowed,
        // since sending it would make the view drop "a" too.
        withdraw_nav_page(context, b, pending, true);
        EXPECT_EQ(heard(context.node), std::vector<std::string>{}) << "the view popped it already";
        EXPECT_EQ(*pending.read(), 0u);
        // Nothing is pending any more, so this withdrawal does send its pop.
        withdraw_nav_page(context, a, pending, true);
        EXPECT_EQ(heard(context.node), std::vector<std::string>{"pop"});
        EXPECT_FALSE(tree->contains(a));
        EXPECT_FALSE(tree->contains(b));
        EXPECT_TRUE(context.back_handlers->read()->empty());
        EXPECT_FALSE(nav_node_alive(a));
        loop.run_pending();
    });
}

}  // namespace
}  // namespace yat::pieces
