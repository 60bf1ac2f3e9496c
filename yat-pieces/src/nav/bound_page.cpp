/*
 * Keeps one navigation page in step with a reactive condition: an effect pushes the page when the
 * condition turns true and takes it down when it turns false. The back handler and the navigation
 * host do not touch the page themselves; they call the `close` option, which is expected to change
 * the condition and so lead back to the effect. One state object, shared by the effects, the host
 * and the cleanup, records whether a page is mounted. The two setup functions at the end only
 * translate a navigation piece or a section into the options.
 */
#include "yat/pieces/nav/bound_page.hpp"

#include <utility>

#include "yat/core/nav/navigation.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/nav/nav_columns.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"
#include "yat/pieces/nav/nav_section.hpp"
#include "yat/pieces/nav/split_view.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

namespace {

struct MountedPage {
    ScopeKey scope;
    NodeId node;
};

struct BoundPageState {
    BoundPageOptions options;
    ScopeKey owner;
    Guarded<std::optional<MountedPage>> mounted;
    // In its own shared pointer so that the close action can count without holding the state. The
    // state owns the close action, so capturing the state there would make a cycle that is never
    // freed.
    std::shared_ptr<Guarded<std::uint64_t>> pending = std::make_shared<Guarded<std::uint64_t>>(0);
    NavBackHandler close_action;
};

void push_bound_page(BoundPageState& s) {
    const std::string title = s.options.page_title ? s.options.page_title() : std::string();
    const bool flag = s.options.page_flag && s.options.page_flag();
    const NavContext& context = s.options.context;
    // A child scope for the page alone: closing it ends the content's effects while the owner, and
    // the effect that can open it again, live on.
    const ScopeKey scope = reactive::create_scope_under(s.owner);
    const NodeId page = reactive::with_owner(scope, [&] {
        const NodeId node =
            nav_page_node(context.node, core::BoxedProps::make(core::NavPageProps{title, flag, 0}), context.page_sizes);
        // Added before the content is built, so a page that the content pushes in the same context
        // puts its handler after this one.
        context.back_handlers->write()->push_back(s.close_action);
        if (s.options.build_content) with_nav_context(context, [&] { s.options.build_content(node); });
        return node;
    });
    send_nav_page_update(context.node, core::NavPageUpdate(core::nav_page_update::Push{title, flag}));
    core::with_tree([](core::TreeHost& tree) {
        tree.request_layout();
        tree.layout_if_needed();
    });
    *s.mounted.write() = MountedPage{scope, page};
}

// Takes the page down; `withdraw` is false once the navigation node is gone.
void close_bound_page(BoundPageState& s, bool withdraw) {
    // Clears the record first, which makes a second call harmless: the owner's cleanup also calls
    // this after the effect has already closed the page.
    std::optional<MountedPage> page = std::exchange(*s.mounted.write(), std::nullopt);
    if (!page) return;
    reactive::dispose_scope(page->scope);
    if (withdraw) withdraw_nav_page(s.options.context, page->node, *s.pending, true);
}

void register_bound_page_host(const std::shared_ptr<BoundPageState>& state) {
    auto open_now = [s = state] { return reactive::untrack([&] { return s->options.is_open(); }); };
    core::NavHost host;
    // A bound page has no path segments, so just the empty segment is accepted, and it means
    // close. Any other segment, or a page that is not open, returns false.
    host.navigate_to = [s = state, open_now](const std::string& segment) {
        if (!segment.empty() || !open_now()) return false;
        s->options.close();
        return true;
    };
    host.go_back = [s = state, open_now] {
        if (!open_now()) return false;
        s->options.close();
        return true;
    };
    // The host adds nothing to a path and refuses to push a segment.
    host.current_segment = [] { return std::string(); };
    host.push_segment = [](const std::string&) { return false; };
    host.current_path = [] { return std::vector<std::string>(); };
    register_page_host(state->owner, std::move(host));
}

}  // namespace

// Fills in priority, gates and order itself, overwriting whatever the caller set there. The host
// stays registered until `owner` ends.
void register_page_host(ScopeKey owner, core::NavHost host) {
    // The nearest priority provided around the owner; 0 without one.
    host.priority = [priority = reactive::use_context<NavPriority>(owner)] {
        return priority ? priority->value : std::uint64_t{0};
    };
    // The set of gates is taken at registration, but whether they are open is tested on each call.
    // The order below is a fixed value from the place where this runs.
    host.is_enabled = [gates = nav_gates()] { return all_gates_open(gates); };
    host.order = nav_depth();
    const std::uint64_t id = core::register_nav_host(std::move(host));
    reactive::on_cleanup(owner, [id] { core::unregister_nav_host(id); });
}

BoundPage bind_nav_page(BoundPageOptions options) {
    auto state = std::make_shared<BoundPageState>();
    state->options = std::move(options);
    state->owner = reactive::current_owner();
    state->close_action = std::make_shared<const std::function<void(bool)>>(
        [pending = state->pending, close = state->options.close](bool popped) {
            // The count must rise before close() is called, since that can run the effect at once,
            // and the effect hands the count to withdraw_nav_page.
            if (popped) ++*pending->write();
            reactive::untrack([&] { close(); });
        });

    // `seen` starts empty, which equals neither true nor false, so the first run gets past the
    // comparison and mounts a page that is open from the start.
    reactive::create_effect([s = state, seen = std::optional<bool>()]() mutable {
        const bool open = s->options.is_open();
        if (seen == open) return;
        // Untracked, so `is_open` is the effect's sole source of dependencies; signals read while
        // building the content do not run it again.
        reactive::untrack([&] {
            const bool mounted = s->mounted.read()->has_value();
            if (open && !mounted) push_bound_page(*s);
            if (!open && mounted) close_bound_page(*s, true);
        });
        seen = open;
    });
    if (state->options.nav_title) {
        // Read ahead so that the effect's first run finds the same title and sends nothing. That
        // run is still needed, as it subscribes to the title.
        std::string initial = reactive::untrack([&] { return state->options.nav_title(); });
        reactive::create_effect([s = state, last = std::move(initial)]() mutable {
            std::string title = s->options.nav_title();
            if (title == last) return;
            reactive::untrack(
                [&] { send_nav_page_update(s->options.context.node, core::NavPageUpdate(core::nav_page_update::SetTitle{title})); });
            last = std::move(title);
        });
    }
    register_bound_page_host(state);
    // When the owner ends, the navigation node may already be gone; then the page's scope is
    // disposed of but nothing is withdrawn from the node.
    reactive::on_cleanup(state->owner, [s = state] { close_bound_page(*s, nav_node_alive(s->options.context.node)); });
    return BoundPage{state->close_action, state->pending};
}

std::shared_ptr<Guarded<std::uint64_t>> nav_piece_setup(const NavPieceDescription& piece, const NavContext& context) {
    BoundPageOptions options;
    options.context = context;
    // A tracked read, unlike the title below, which is taken once at each push.
    options.is_open = [binding = piece.presented] { return reactive::binding_value(binding); };
    options.close = [binding = piece.presented] { reactive::binding_write(binding, false); };
    options.page_title = [title = piece.title, fallback = piece.second_title] {
        if (title) return read_untracked(*title);
        return fallback ? read_untracked(*fallback) : std::string();
    };
    // A piece without a key looks its row up under the empty string.
    const std::string key = piece.key.value_or(std::string());
    options.page_flag = [rows = piece.rows, key] { return nav_row_flag_by_key(*rows, key); };
    options.build_content = [rows = piece.rows, key](NodeId page) {
        core::build_boxed_piece(nav_find_row_by_key(*rows, key), page);
    };
    if (piece.title) options.nav_title = [title = *piece.title] { return read(title); };
    return bind_nav_page(std::move(options)).pending_native_pops;
}

void pushed_section_page_setup(const NavSection& section, const NavContext& context) {
    BoundPageOptions options;
    options.context = context;
    options.is_open = [open = section.open] { return open.get(); };
    options.close = [open = section.open] { open.set(false); };
    // Falls back to the label and not to the section's title, which serves the navigation title
    // below.
    options.page_title = [page_title = section.page_title, label = section.label] {
        return page_title ? read_untracked(*page_title) : label;
    };
    options.page_flag = [rows = section.rows, id = section.id] { return nav_row_flag_by_key(*rows, id); };
    options.build_content = [rows = section.rows, id = section.id](NodeId page) {
        nav_pushed_section_content(page, nav_find_row_by_key(*rows, id));
    };
    // Reading `open` makes the title follow the page: with page title "Details" and title
    // "Settings" it is "Settings" while closed and "Details" while open. The label is used when
    // neither applies.
    options.nav_title = [open = section.open, title = section.title, page_title = section.page_title,
                         label = section.label] {
        if (open.get() && page_title) return read(*page_title);
        if (title) return read(*title);
        return label;
    };
    // The returned handles can be dropped, because the effects and the owner's cleanup keep the
    // state alive.
    bind_nav_page(std::move(options));
}

}  // namespace yat::pieces
