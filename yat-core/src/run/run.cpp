// The framework's run and its launch: process and thread set-up before the backend
// starts, then, once the backend reports its main window, the tree, the root view,
// the first layout pass and the launch inputs.
#include "yat/core/run/run.hpp"

#include <atomic>
#include <charconv>
#include <cmath>

#include "run/launch_group.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/env.hpp"
#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/appearance/motion.hpp"
#include "yat/core/autodrive/autodrive.hpp"
#include "yat/core/deferred/deferred.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/documents/documents.hpp"
#include "yat/core/frame/frames.hpp"
#include "yat/core/image/image_requests.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/shortcuts/shortcuts.hpp"
#include "yat/core/status/status.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree_access/tree_sequences.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/spec/ffi_guard.hpp"

namespace yat::core {

namespace {

// Wait, in milliseconds, between the end of the launch steps and running the YAT_AUTODRIVE text.
constexpr std::uint32_t autodrive_delay_ms = 800;

// Process-wide names, each set once (a later attempt keeps the first).
std::atomic<const char*> platform_toolkit_name{nullptr};
std::atomic<const char*> backend_toolkit_name{nullptr};

// The exchange succeeds only while the cell is null, so a name given through set_backend_name()
// before run() is kept and run()'s "winui" is discarded. The pointer itself is stored, not the
// text, so the text must stay alive for as long as the name can be read.
void set_once(std::atomic<const char*>& cell, const char* value) {
    const char* expected = nullptr;
    cell.compare_exchange_strong(expected, value);
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    // Empty and all-blank text both end here, which keeps the length computation below from using
    // npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A decimal number, optionally signed; no locale, no hexadecimal, no rest.
std::optional<double> parse_decimal(std::string_view text) {
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts a leading minus but not a leading
    // plus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A second sign is refused explicitly: from_chars would read the rest of "--5" as -5, and the
    // negation below would turn it into 5.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12px" fails at the "p"; a number out of range for
    // double fails through the error code.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

// Flushes as every tree access does: the events queued meanwhile, then the
// deferred callbacks.
void flush() { flush_tree_work(); }

// Carries what run() prepared into the launch callback. The owned pointer holds the backend until
// launch() moves it into the tree; the plain pointer stays usable after that move.
struct Launch {
    NativeBackend* backend = nullptr;
    std::shared_ptr<std::unique_ptr<NativeBackend>> owned;
    RootView root_view;
};

// Opens the launch link, if there is one, then reports the current route to the tree once and
// afterwards at the end of each turn in which it has changed.
void post_route_start_up() {
    reactive::post_to_main([] {
        if (std::optional<std::string> link = deep_link()) {
            if (!navigate(*link))
                YAT_LOG(warn, "yat_core", "launch deep link {} did not match a route", debug_quoted(*link));
        }
        // A route handed over before launch was just used (or overridden): it must
        // not open again when the listener first hears of a route.
        (void)take_pending_route();
        auto route_text = [] { return current_route().value_or(std::string()); };
        // The baseline is read after the launch link was applied, so the route it opened is
        // reported by the next statement and not a second time at the end of the turn. Having no
        // route counts as the empty string.
        auto last = std::make_shared<std::string>(route_text());
        with_tree([&](TreeHost& tree) { tree.route_changed(*last); });
        reactive::on_turn_end([route_text, last] {
            std::string now = route_text();
            if (now == *last) return;
            *last = now;
            if (auto borrow = TreeBorrow::try_take()) borrow->tree().route_changed(std::move(now));
        });
    });
}

EventHandler main_root_handler(NodeId main_root) {
    return std::make_shared<const EventHandlerFn>(
        [main_root](NodeId, const NativeEvent& event) {
            if (const auto* resized = std::get_if<ev::WindowResized>(&event)) {
                // The tree learns the new size first, and this access ends before the size class
                // is reported.
                with_tree([&](TreeHost& tree) { tree.set_main_window_size(resized->width, resized->height); });
                report_size_class(main_root, classify_window_size(main_root, resized->width, resized->height));
            } else if (const auto* flag = std::get_if<ev::Flag>(&event)) {
                // The local copy of the shared pointer keeps the function alive while it runs,
                // even if it installs another observer in its own place.
                WindowEventObserver observer = launch_group().flag_observer;
                if (observer) (*observer)(flag->value);
            } else if (const auto* code = std::get_if<ev::Code>(&event)) {
                WindowEventObserver observer = launch_group().code_observer;
                if (observer) (*observer)(code->value);
            } else if (const auto* route = std::get_if<ev::RouteRequested>(&event)) {
                open_route(route->route);
            }
        });
}

// Runs inside the backend's launch callback, once the main window exists. The steps depend on
// their order: the tree is installed before anything accesses it, the window is registered before
// the root view is built, and the first layout is done before DidLaunch is delivered.
void launch(Launch& state, NativeHandle root_view, double width, double height) {
    state.backend->set_event_sink([](std::uint64_t node, NativeEvent event) { native_event_in(node, std::move(event)); });

    // Moves the backend into the tree and leaves the owned pointer null, which run() later takes
    // as the sign that the launch happened.
    std::unique_ptr<TreeHost> tree = tree_new(std::move(*state.owned), root_view, width, height);
    const NodeId main_root = tree->main_root();
    install_tree(std::move(tree));
    if (auto support = probe_image_support()) remember_image_support(*support);
    refresh_reduce_motion();

    report_size_class(main_root, classify_window_size(main_root, width, height));
    check_registered_lifecycle_phases();

    with_tree([&](TreeHost& tree) { tree.add_event_handler(main_root, main_root_handler(main_root)); });
    flush();

    // The window gets its own child of the root scope, which owns the reactive state created while
    // the root piece is built below.
    const ScopeKey window_scope = reactive::with_owner(reactive::root_scope(), [] { return reactive::create_child_scope(); });
    register_main_window(main_root, window_scope);

    BoxedPiece root_piece = state.root_view();
    reactive::with_owner(window_scope, [&] { build_boxed_piece(std::move(root_piece), main_root); });

    // Requests and performs the first layout at once, instead of leaving it to the end of the
    // turn.
    with_tree([](TreeHost& tree) {
        tree.request_layout();
        tree.layout_if_needed();
    });
    reactive::on_turn_end([] {
        // A turn that ends inside a tree access lays out at the next one.
        if (auto borrow = TreeBorrow::try_take()) {
            borrow->tree().layout_if_needed();
            // The borrow has to end before the flush, since the queued events and deferred
            // callbacks may access the tree themselves.
            borrow.reset();
            flush();
        }
    });

    refresh_menu_bar();
    install_launcher_menu(launcher_shortcut_entries());
    apply_status_visibility_at_launch();

    post_open_requests(launch_documents());
    if (auto url = env_utf8("YAT_OPEN_URL")) post_open_url(std::move(*url));
    reactive::post_to_main([] { drain_open_urls(); });
    watch_pending_route();

    // Comes after the build and the first layout, so its receivers find an installed tree with
    // content.
    deliver_lifecycle(LifecyclePhase::DidLaunch);

    post_route_start_up();

    if (auto text = env_utf8("YAT_AUTODRIVE")) {
        reactive::post_delayed(autodrive_delay_ms, [text = std::move(*text)] { autodrive(text); });
    }
}

}  // namespace

namespace {
// An empty function becomes a null pointer, so the event handler's single null test also covers a
// cleared observer; calling an empty std::function would throw.
WindowEventObserver share(std::function<void(std::uint32_t)> observer) {
    if (!observer) return nullptr;
    return std::make_shared<const std::function<void(std::uint32_t)>>(std::move(observer));
}
}  // namespace

// Replaces the earlier observer; passing an empty function removes it.
void set_window_flag_observer(std::function<void(std::uint32_t)> observer) {
    launch_group().flag_observer = share(std::move(observer));
}

void set_window_code_observer(std::function<void(std::uint32_t)> observer) {
    launch_group().code_observer = share(std::move(observer));
}

// Empty until run() has stored the name.
std::optional<std::string_view> platform_toolkit() {
    const char* name = platform_toolkit_name.load();
    return name ? std::optional<std::string_view>(name) : std::nullopt;
}

std::optional<std::string_view> backend_name() {
    const char* name = backend_toolkit_name.load();
    return name ? std::optional<std::string_view>(name) : std::nullopt;
}

void set_backend_name(const char* name) { set_once(backend_toolkit_name, name); }

// Reads "WIDTHxHEIGHT", split at the first lowercase "x", with blanks allowed around each number.
// " 800 x 600 " gives 800 and 600, while "800x", "0x600" and "800x600x2" give nothing; in the last
// one the height text "600x2" is not consumed completely.
std::optional<std::pair<double, double>> parse_window_size(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = parse_decimal(trim(text.substr(0, x)));
    const auto height = parse_decimal(trim(text.substr(x + 1)));
    // "inf" and "nan" parse as numbers; a window size must be finite.
    auto usable = [](const std::optional<double>& v) { return v && std::isfinite(*v) && *v > 0.0; };
    if (!usable(width) || !usable(height)) return std::nullopt;
    return std::pair{*width, *height};
}

// Prepares the process and the thread, hands control to the backend, and delivers DidExit when the
// backend's run returns. The posters are installed before the backend starts, so work posted
// during the launch already has a way to the main thread.
void run(std::unique_ptr<NativeBackend> backend, spec::AppSpec spec, RootView root_view) {
    init_logging();
    set_once(platform_toolkit_name, "windows-winui");
    set_once(backend_toolkit_name, "winui");

    // The title stands in for a missing name, and must do so before the spec is stored on the line
    // further down.
    if (!spec.name && !spec.title.empty()) spec.name = spec.title;
    if (auto text = env_utf8("YAT_WINDOW"))
        if (auto size = parse_window_size(*text)) spec.default_size = {size->first, size->second};
    set_app_spec(spec);

    spec::set_panic_recovery_hook([] { reactive::reset_runtime(); });

    // The posters outlive the run: the backend they reach stays with the tree, which
    // the UI thread never releases.
    NativeBackend* native = backend.get();
    const bool posters_reach_backend = reactive::install_main_poster([native](reactive::PostedTask task) {
        // The task is moved out when the wrapper runs, so each wrapper can run its task only once.
        native->main_poster([task = std::move(task)]() mutable { run_or_defer(std::move(task)); });
    });
    reactive::install_delayed_poster([native](std::uint32_t delay_ms, reactive::PostedTask task) {
        native->delayed_poster(delay_ms, [task = std::move(task)]() mutable { run_or_defer(std::move(task)); });
    });
    reactive::install_drain_poster([native] {
        native->main_poster([] { run_or_defer([] { reactive::drain_effects(); }); });
    });
    install_main_task_spawner();

    install_frame_requester(std::make_shared<const FrameRequester>(
        [](NodeId node, FrameRequestCallback tick) {
            return with_tree([&](TreeHost& tree) {
                // Adapts the tree's callback, which receives only a time, to the requester's tick,
                // whose first argument is passed as empty here.
                return tree.request_frame(node, [tick = std::move(tick)](double time) mutable {
                    tick(std::nullopt, time);
                });
            });
        }));

    // A backend that named itself "mock" before this call runs without the exit hook.
    if (backend_name() != "mock") register_exit_hook();
    record_launch_info(spec.name.value_or(std::string()), spec.version);
    deliver_lifecycle(LifecyclePhase::WillLaunch);

    Launch state;
    state.backend = native;
    state.owned = std::make_shared<std::unique_ptr<NativeBackend>>(std::move(backend));
    state.root_view = std::move(root_view);
    // The callback refers to the local state, so the backend may call it only before its own run
    // returns.
    native->run(spec, [&state](NativeHandle root, double width, double height) { launch(state, root, width, height); });
    // A backend that never launched is still what the process-wide posters reach.
    if (*state.owned && posters_reach_backend) (void)state.owned->release();

    deliver_lifecycle(LifecyclePhase::DidExit);
}

}  // namespace yat::core
