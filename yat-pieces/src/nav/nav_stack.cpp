/*
 * Builds a page stack that follows a path of routes and keeps the pages in the tree equal to that
 * path. Host requests and back steps change only the path; an effect then compares it with the
 * pages, pops those beyond the common prefix and pushes the missing ones. Outside any navigation
 * the stack creates its own navigation node and root page, while a nested stack puts its pages on
 * the enclosing node and shares that context's list of back handlers. A pop that the platform
 * already made is counted before the path shrinks, so that it is not sent back a second time.
 */
#include "yat/pieces/nav/nav_stack.hpp"

#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/layout/split_view_layout.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/nav/routes.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/pieces/nav/bound_page.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces::detail {

namespace {

// One pushed page: the route is kept for comparison with a new path, the scope to dispose what the
// page created, and the node to remove it from the tree.
struct StackPage {
    AnyRoute route;
    ScopeKey scope;
    NodeId page;
};

// Everything the stack's closures, effects and host share.
struct StackState {
    std::shared_ptr<const StackRoutes> routes;
    NavContext context;
    bool nested = false;
    ScopeKey owner;
    // The visibility predicate of the toolbar scope around the whole stack, handed to each page's
    // content.
    core::ToolbarPredicate enclosing;
    // The number of pushed pages. The root page is built with depth 0 and the page at path index i
    // with i + 1, so the topmost page is the one whose number equals this value.
    reactive::Signal<std::uint64_t> depth;
    NavStackBackHandler back_handler;
    Guarded<std::vector<StackPage>> pages;
    // Pops the platform has made that no withdrawn page has used up yet.
    Guarded<std::uint64_t> pending_native_pops{0};
    Guarded<bool> counted{false};  // whether the stack counts in the context's back count
    NavStackPop pop;
    // One shared handler for all pages of this stack; its pointer identity also tells whether the
    // top page belongs to this stack.
    NavBackHandler native_back;
};

bool same_paths(const StackRoutes& routes, const std::vector<AnyRoute>& a, const std::vector<AnyRoute>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!routes.equal(a[i], b[i])) return false;
    return true;
}

// On an empty path nothing happens, not even a call to the back handler. Otherwise a handler that
// returns true has taken the step over, and the path stays as it is unless the handler calls the
// pop it was given.
void run_back_step(const StackState& s) {
    if (s.routes->path(false).empty()) return;
    if (s.back_handler && (*s.back_handler)(s.pop)) return;
    (*s.pop)();
}

// Every push adds one entry to the context's back handlers and one to the stack's pages, and
// withdrawing takes one from the end of each. The two lists must change together, or a back step
// would reach the wrong stack.
void push_stack_page(StackState& s, const AnyRoute& route, std::uint64_t page_depth) {
    const std::string title = s.routes->title(route);
    const bool flag = s.routes->page_flag(&route);
    // The scope hangs under the stack's owner and not under the running effect, so a page survives
    // later runs of the effect and ends with its own pop or with the stack.
    const ScopeKey scope = reactive::create_scope_under(s.owner);
    const NodeId page = reactive::with_owner(scope, [&] {
        const NodeId node = nav_page_node(s.context.node, core::BoxedProps::make(core::NavPageProps{title, flag, 2}),
                                          s.context.page_sizes);
        core::BoxedPiece content = s.routes->destination(route);
        if (!content) content = empty_piece();
        // The stack's context is made current so that navigation pieces inside the page push onto
        // the same node.
        with_nav_context(s.context, [&] {
            nav_stacked_page_content(node, s.enclosing, s.depth, page_depth, std::move(content));
        });
        return node;
    });
    send_nav_page_update(s.context.node, core::NavPageUpdate(core::nav_page_update::Push{title, flag}));
    s.context.back_handlers->write()->push_back(s.native_back);
    s.pages.write()->push_back(StackPage{route, scope, page});
}

// Pops the top page; the owner's disposal already took the scope when `dispose`
// is false.
void pop_stack_page(StackState& s, bool dispose) {
    // The entry is moved out first so that the write borrow is over before the scope is disposed,
    // because cleanups may reach this stack again.
    std::optional<StackPage> top;
    {
        auto pages = s.pages.write();
        if (pages->empty()) return;
        top = std::move(pages->back());
        pages->pop_back();
    }
    if (dispose) reactive::dispose_scope(top->scope);
    // No relayout here: callers may pop several pages and lay out once at the end.
    withdraw_nav_page(s.context, top->page, s.pending_native_pops, false);
}

// The flag makes this idempotent: a stack adds at most one to the context's count, however many
// pages it has, and takes back only what it added.
void count_back(StackState& s, bool counts) {
    {
        auto counted = s.counted.write();
        if (*counted == counts) return;
        *counted = counts;
    }
    nav_counter_step(s.context.back_counter(), counts);
}

// With pages a, b, c and a new path a, d the common prefix is 1: c and then b are popped, d is
// pushed as depth 2, and the depth signal becomes 2. Page a keeps its node and state.
void sync_stack_pages(StackState& s, const std::vector<AnyRoute>& path) {
    std::size_t prefix = 0;
    {
        // The read borrow must end before the loop below, which writes the same list.
        auto pages = s.pages.read();
        while (prefix < pages->size() && prefix < path.size() && s.routes->equal((*pages)[prefix].route, path[prefix]))
            ++prefix;
    }
    while (s.pages.read()->size() > prefix) pop_stack_page(s, true);
    for (std::size_t i = prefix; i < path.size(); ++i) push_stack_page(s, path[i], i + 1);
    s.depth.set(path.size());
    // Only a stack with a back handler takes part in the back count.
    if (s.back_handler) count_back(s, !s.pages.read()->empty());
    // One layout pass covers all pops and pushes of this change.
    core::with_tree([](core::TreeHost& tree) {
        tree.request_layout();
        tree.layout_if_needed();
    });
}

// A deep link takes precedence over the saved path. The path is set only after every segment has
// parsed, so a partly restored path cannot appear.
void restore_stack_path(const StackRoutes& routes, const std::string& key) {
    if (core::has_deep_link()) return;
    std::optional<std::string> saved = core::load_nav_state(key);
    if (!saved) return;
    std::vector<AnyRoute> path;
    for (const std::string& segment : core::parse_route(*saved).segments) {
        std::optional<AnyRoute> route = routes.parse(segment);
        // One segment that does not parse drops the whole saved path.
        if (!route) return;
        path.push_back(std::move(*route));
    }
    routes.set_path(path);
}

void create_stack_effects(const std::shared_ptr<StackState>& state, const TextSource& title,
                          const std::optional<std::string>& state_key, const std::string& initial_title) {
    // This effect is created first, so the pages of a restored path are already pushed when the
    // title effect below looks at the back handlers.
    reactive::create_effect([s = state, seen = std::optional<std::vector<AnyRoute>>()]() mutable {
        std::vector<AnyRoute> path = s->routes->path(true);
        // A change that leaves the routes equal ends here and does not touch the pages.
        if (seen && same_paths(*s->routes, *seen, path)) return;
        // Building pages reads many signals; tracked, each of them would rerun the whole
        // comparison.
        reactive::untrack([&] { sync_stack_pages(*s, path); });
        seen = std::move(path);
    });
    // Follows the title of the top route, both when the path changes and when the title itself
    // does.
    reactive::create_effect([s = state, seen = std::optional<std::optional<std::string>>()]() mutable {
        std::vector<AnyRoute> path = s->routes->path(true);
        std::optional<std::string> top;
        if (!path.empty()) top = s->routes->title(path.back());
        if (seen && *seen == top) return;
        reactive::untrack([&] {
            if (!top) return;
            bool ours = false;
            {
                auto handlers = s->context.back_handlers->read();
                // If another stack's page lies on top, the last handler is not this one, and a
                // title update would rename that other page.
                ours = !handlers->empty() && handlers->back() == s->native_back;
            }
            if (ours) send_nav_page_update(s->context.node, core::NavPageUpdate(core::nav_page_update::SetTitle{*top}));
        });
        seen = std::move(top);
    });
    // A fixed title was already given when the node was created, and a nested stack has no root
    // page of its own to name.
    if (!state->nested && is_computed(title)) {
        // The starting pair stands for what the node already shows, the initial title with an
        // empty path, so an unchanged first run sends nothing.
        reactive::create_effect([s = state, title, seen = std::pair<std::string, bool>(initial_title, true)]() mutable {
            std::pair<std::string, bool> now{read(title), s->routes->path(true).empty()};
            if (now == seen) return;
            reactive::untrack([&] {
                // While pages cover the root a new title is only noted. If it changes from A to B
                // under a page, the pair becomes (B, false); when the path empties it becomes (B,
                // true), which differs, and B is sent then.
                if (now.second)
                    send_nav_page_update(s->context.node, core::NavPageUpdate(core::nav_page_update::SetTitle{now.first}));
            });
            seen = std::move(now);
        });
    }
    if (state_key) {
        reactive::create_effect([s = state, key = *state_key, seen = std::optional<std::string>()]() mutable {
            std::vector<std::string> segments;
            for (const AnyRoute& route : s->routes->path(true)) segments.push_back(s->routes->segment(route));
            std::string text = core::join_route(segments);
            // The first run has nothing to compare with and therefore saves once; afterwards only
            // a changed text is written.
            if (seen == text) return;
            reactive::untrack([&] { core::save_nav_state(key, text); });
            seen = std::move(text);
        });
    }
}

void register_stack_host(const std::shared_ptr<StackState>& state) {
    core::NavHost host;
    // Only the empty segment is accepted, as a return to the root. The result is false when the
    // stack is already there.
    host.navigate_to = [s = state](const std::string& segment) {
        if (!segment.empty()) return false;
        if (s->routes->path(false).empty()) return false;
        s->routes->set_path({});
        return true;
    };
    host.go_back = [s = state] {
        if (s->routes->path(false).empty()) return false;
        run_back_step(*s);
        // True even when the back handler kept the page: the request was dealt with here.
        return true;
    };
    host.current_segment = [s = state] {
        std::vector<AnyRoute> path = s->routes->path(false);
        return path.empty() ? std::string() : s->routes->segment(path.back());
    };
    // A segment the routes cannot parse is refused and the path stays unchanged.
    host.push_segment = [s = state](const std::string& segment) {
        std::optional<AnyRoute> route = s->routes->parse(segment);
        if (!route) return false;
        std::vector<AnyRoute> path = s->routes->path(false);
        path.push_back(std::move(*route));
        s->routes->set_path(path);
        return true;
    };
    host.current_path = [s = state] {
        std::vector<std::string> out;
        for (const AnyRoute& route : s->routes->path(false)) out.push_back(s->routes->segment(route));
        return out;
    };
    register_page_host(state->owner, std::move(host));
}

}  // namespace

// The order of steps matters. The saved path is restored before the effects exist, so their first
// run pushes it; the context and the native back handler must be set before that run, because
// pushing a page uses both.
NodeId build_nav_stack(const NodeId& parent, NavStackParts parts, std::shared_ptr<const StackRoutes> routes) {
    const std::string initial_title = read_untracked(parts.title);
    auto state = std::make_shared<StackState>();
    state->routes = std::move(routes);
    // Read before the stack opens a toolbar scope of its own, so that it is the surrounding
    // predicate.
    state->enclosing = core::toolbar_scope_visible_when();
    state->owner = reactive::current_owner();
    state->depth = reactive::create_signal<std::uint64_t>(0);
    state->back_handler = std::move(parts.back_handler);
    if (parts.state_key) restore_stack_path(*state->routes, *parts.state_key);

    std::optional<NavContext> enclosing_context = current_nav_context();
    state->nested = enclosing_context.has_value();
    NodeId result;
    if (state->nested) {
        state->context = *enclosing_context;
        // A nested root goes straight under the parent without a page node, and its toolbars join
        // the toolbar scope current here.
        result = with_nav_context(state->context,
                                  [&] { return core::build_boxed_piece(std::move(parts.root), parent); });
        const core::ToolbarHost host = core::toolbar_scope_host();
        for (ToolbarItems& items : parts.toolbars) Toolbar::install(host, std::move(items));
    } else {
        auto page_sizes = std::make_shared<Guarded<std::unordered_map<NodeId, core::Size>>>();
        // The split view's record in its stack form: one column, no sidebar.
        core::NavNodeProps props;
        props.content_column = 0;
        props.title = initial_title;
        props.automatic = false;
        props.sidebar_toggle = false;
        props.content_column_shown = true;
        props.style = 1;
        const NodeId navigation = core::append_child_with_handlers(
            parent, "yat.nav", core::PropsRef::of(props),
            std::make_shared<core::SplitViewLayout>(core::new_nav_layout_state(page_sizes)), core::LayoutParams{},
            false);
        state->context = NavContext::make(navigation);
        // NavContext::make created a map of its own. It is replaced by the one the layout was
        // given above; otherwise the sizes recorded by the page nodes would never reach the
        // layout.
        state->context.page_sizes = page_sizes;
        const bool root_flag = state->routes->page_flag(nullptr);
        const NodeId root_page = nav_page_node(
            navigation, core::BoxedProps::make(core::NavPageProps{initial_title, root_flag, 2}), page_sizes);
        with_nav_context(state->context, [&] {
            nav_stacked_page_content(root_page, state->enclosing, state->depth, 0, std::move(parts.root));
        });
        {
            // The root's toolbars are tied to depth 0, like the root page's content, so that both
            // follow the same depth signal.
            core::ToolbarScopeGuard scope(root_page, core::current_window(),
                                          nav_stacked_page_check(state->enclosing, state->depth, 0), 3);
            const core::ToolbarHost host = core::toolbar_scope_host();
            for (ToolbarItems& items : parts.toolbars) Toolbar::install(host, std::move(items));
        }
        result = navigation;
    }

    // Both closures are stored in the state itself, so a strong pointer would form a cycle and
    // keep the stack alive.
    std::weak_ptr<StackState> weak = state;
    state->pop = std::make_shared<const std::function<void()>>([weak] {
        auto s = weak.lock();
        if (!s) return;
        std::vector<AnyRoute> path = s->routes->path(false);
        if (path.empty()) return;
        path.pop_back();
        s->routes->set_path(path);
    });
    // When `popped` is true the platform has already removed the page, so the back handler is not
    // asked and the path is shortened directly. Otherwise this is only a request and goes through
    // the normal back step.
    state->native_back = std::make_shared<const std::function<void(bool)>>([weak](bool popped) {
        auto s = weak.lock();
        if (!s) return;
        if (popped) {
            // Counted before the path changes, since shortening it can run the page effect at
            // once, and withdrawing the page uses this count up.
            ++*s->pending_native_pops.write();
            (*s->pop)();
        } else {
            run_back_step(*s);
        }
    });

    create_stack_effects(state, parts.title, parts.state_key, initial_title);

    if (!state->nested) {
        core::attach_event_handler(state->context.node,
                                   core::nav_stack_handler(core::NavStackTargets{
                                       .navigate = [](std::string route) { core::navigate(route); },
                                       .back_handler_count = [c = state->context] { return c.back_handlers->read()->size(); },
                                       .back =
                                           [c = state->context](bool popped) {
                                               // The handler is copied out and called after the
                                               // borrow ends, because a back step can pop a page,
                                               // which writes the same list.
                                               NavBackHandler last;
                                               {
                                                   auto handlers = c.back_handlers->read();
                                                   if (handlers->empty()) return;
                                                   last = handlers->back();
                                               }
                                               (*last)(popped);
                                           },
                                   }));
    } else {
        // The enclosing node can outlive a nested stack, so the stack must take its own pages off
        // it.
        reactive::on_cleanup(state->owner, [s = state] {
            const bool alive = nav_node_alive(s->context.node);
            if (!alive) {
                // The navigation node is gone, so no page needs withdrawing and only the records
                // are dropped.
                s->pages.write()->clear();
                return;
            }
            // The back count is returned first; the pages are then popped without disposing their
            // scopes, which the owner's disposal has already taken.
            count_back(*s, false);
            while (!s->pages.read()->empty()) pop_stack_page(*s, false);
            core::try_with_tree([](core::TreeHost& tree) {
                tree.request_layout();
                tree.layout_if_needed();
            });
        });
    }
    register_stack_host(state);
    return result;
}

}  // namespace yat::pieces::detail
