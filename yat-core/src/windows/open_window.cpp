// Opening windows: registration, native windows, pending windows, covers, the
// main window, the preferences, and the restore of remembered frames.
#include <algorithm>
#include <cmath>
#include <utility>

#include "windows/window_group.hpp"
#include "windows_log.hpp"
#include "yat/base/log.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/tree_sequences.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/remembered_frames.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

namespace {


std::uint32_t window_style(const spec::AppSpec& description) {
    return static_cast<std::uint32_t>(description.frame_mode) | static_cast<std::uint32_t>(description.backdrop) << 8 |
           static_cast<std::uint32_t>(description.resizable) << 16 | static_cast<std::uint32_t>(description.shadow) << 17;
}

WindowOptions window_options(const spec::AppSpec& description) {
    WindowOptions options;
    options.title = description.title;
    options.width = description.default_size.width;
    options.height = description.default_size.height;
    if (auto* at = std::get_if<spec::PlacementAt>(&description.placement)) options.position = Point{at->x, at->y};
    if (description.min_size) options.min_size = Size{description.min_size->width, description.min_size->height};
    options.style = window_style(description);
    return options;
}

// Where a window's content ends: its first child's bottom edge. A page that
// scrolls fills its window whatever it holds, so there it is the bottom of what
// it scrolls: the first node down the scroller's first children that does not
// take the view's whole height (content taller than the view fills it all).
double fitted_content_bottom(NodeId window) {
    const double bottom = content_bottom(window);
    return with_tree([&](TreeHost& tree) {
        const std::optional<NodeId> scroll = tree.first_child(window);
        const std::optional<Rect> view = scroll ? tree.frame(*scroll) : std::nullopt;
        if (!view || tree.kind(*scroll) != "yat.scroll") return bottom;
        double top = view->y;
        for (std::optional<NodeId> n = tree.first_child(*scroll); n; n = tree.first_child(*n)) {
            const std::optional<Rect> frame = tree.frame(*n);
            if (!frame || frame->height > view->height) break;
            top += frame->y;
            if (frame->y != 0.0 || frame->height < view->height) return top + frame->height;
        }
        return bottom;
    });
}

// Content ending above the default height shortens the window to it: the
// layout, and the native window the person sees, which would otherwise keep
// its default size with the rest of it blank.
void fit_height_to_content(NodeId window, const spec::AppSpec& description) {
    const double bottom = fitted_content_bottom(window);
    if (!(bottom > 0.0 && bottom < description.default_size.height)) return;
    resize_window_and_layout(window, description.default_size.width, bottom);
    const WindowCommand command = set_frame_command(std::nullopt, Size{description.default_size.width, bottom});
    with_tree([&](TreeHost& tree) { tree.window_command(window, command); });
}

NodeId create_container(TreeHost& tree, NodeId parent) {
    const NodeId node = tree.create_node("yat.container", PropsRef(), nullptr, LayoutParams{}, true, false,
                                         reactive::current_owner());
    tree.append_child(parent, node);
    return node;
}

// The standard command gets its menu action once; the installed menu bar is set
// again so that it gains the command's item.
void give_standard_command_an_action(std::uint64_t& action, std::function<void()> open) {
    if (action == 0) action = register_menu_action(std::move(open));
    refresh_menu_bar();
}

bool overlaps_enough(const RememberedFrame& frame, const Rect& area) {
    // An area edge that is not a number counts as the frame's own edge.
    const double left = std::isnan(area.x) ? frame.x : area.x;
    const double right = std::isnan(area.x + area.width) ? frame.x + frame.width : area.x + area.width;
    const double top = std::isnan(area.y) ? frame.y : area.y;
    const double bottom = std::isnan(area.y + area.height) ? frame.y + frame.height : area.y + area.height;
    const double wide = std::min(frame.x + frame.width, right) - std::max(frame.x, left);
    const double high = std::min(frame.y + frame.height, bottom) - std::max(frame.y, top);
    return wide >= 64.0 && high >= 32.0;
}

}  // namespace

BuildingWindow::BuildingWindow(NodeId window)
    : previous_(std::exchange(window_group().building_window, window)) {}

BuildingWindow::~BuildingWindow() {
    if (core_runtime_available()) window_group().building_window = previous_;
}

std::optional<NodeId> building_window() { return window_group().building_window; }

// ---- Registration ---------------------------------------------------------------------------

void register_window(NodeId window, std::optional<std::string> id, bool auxiliary, ScopeKey owner, WindowHost host) {
    add_window_record(window, owner, std::move(id), std::move(host), auxiliary);
    bump_windows_revision();
}

void attach_window_events(NodeId window) {
    auto handler = std::make_shared<const EventHandlerFn>(
        [window](NodeId, const NativeEvent& event) { handle_window_event(window, event); });
    with_tree([&](TreeHost& tree) { tree.add_event_handler(window, std::move(handler)); });
}

void revive_cover(NodeId window) {
    std::optional<window_host::Cover> cover;
    {
        auto records = window_group().records.read();
        auto found = std::ranges::find(*records, window, &WindowRecord::window);
        if (found != records->end())
            if (auto* host = std::get_if<window_host::Cover>(&found->host)) cover = *host;
    }
    if (!cover || !*cover->closing) return;
    *cover->closing = false;
    show_cover(cover->node);
}

// ---- Content ------------------------------------------------------------------------------------

void build_window_root(NodeId window, const ContentBuilder& builder) {
    BuildingWindow building(window);
    build_boxed_piece((*builder)(), window);
}

void build_cover_root(NodeId cover, const ContentBuilder& builder, bool wrap_in_sheet) {
    BuildingWindow building(cover);
    NodeId target = cover;
    if (wrap_in_sheet) {
        // The sheet: a backdrop over the main window holding the card with the content.
        target = with_tree([&](TreeHost& tree) { return create_container(tree, create_container(tree, cover)); });
    }
    build_boxed_piece((*builder)(), target);
}

// ---- Opening ------------------------------------------------------------------------------------

NodeId open_cover_window(std::optional<std::string> id, bool auxiliary, ScopeKey owner, ContentBuilder builder) {
    auto size = std::make_shared<std::optional<Size>>();
    const NodeId main = with_tree([](TreeHost& tree) { return tree.main_root(); });
    const auto main_class = size_class_untracked(main);
    const bool sheet_eligible = auxiliary && main_class && main_class->height != 0;
    // A toolkit without its own cover sheet gets the core's.
    const bool wrap_in_sheet = sheet_eligible && supports(Cap::CoverSheet) == SupportLevel::Unsupported;
    const CoverProps created{.sheet = sheet_eligible};
    const NodeId cover = with_tree([&](TreeHost& tree) {
        const NodeId node = tree.create_node("yat.cover", PropsRef::of(created), nullptr, LayoutParams{}, true, false,
                                             reactive::current_owner());
        const auto frame = tree.frame(main);
        tree.append_child(main, node);
        tree.add_window_root(node, frame ? frame->width : 0.0, frame ? frame->height : 0.0);
        return node;
    });
    auto closing = std::make_shared<bool>(false);
    register_window(cover, std::move(id), auxiliary, owner, window_host::Cover{cover, closing});
    auto handler = std::make_shared<const EventHandlerFn>(
        [cover, size, closing](NodeId, const NativeEvent& event) { handle_cover_event(cover, size, closing, event); });
    with_tree([&](TreeHost& tree) { tree.add_event_handler(cover, std::move(handler)); });
    reactive::with_owner(owner, [&] { build_cover_root(cover, builder, wrap_in_sheet); });
    // Presented; a cover in the core's sheet asks for the sheet's appearance.
    show_cover_and_layout(cover, wrap_in_sheet);
    bump_windows_revision();
    return cover;
}

NodeId open_window(spec::AppSpec description, ContentBuilder builder) {
    std::optional<std::string> id = std::move(description.window_id);
    if (id) {
        if (auto open = find_window_record(*id)) {
            revive_cover(*open);
            bring_to_front(*open);
            return *open;
        }
    }
    const ScopeKey scope = reactive::with_owner(reactive::root_scope(), [] { return reactive::create_child_scope(); });
    const bool auxiliary = description.window_kind != 0;
    const OpenWindowOutcome outcome = with_tree(
        [&](TreeHost& tree) { return tree.open_window(window_options(description), description.window_kind); });
    switch (outcome.kind) {
        case OpenWindowOutcome::Kind::Opened: {
            const NodeId window = outcome.root;
            register_window(window, std::move(id), auxiliary, scope, window_host::Native{});
            attach_window_events(window);
            if (description.frame_key) restore_remembered_frame(window, *description.frame_key);
            reactive::with_owner(scope, [&] { build_window_root(window, builder); });
            relayout();
            if (description.fit_to_content) fit_height_to_content(window, description);
            bump_windows_revision();
            return window;
        }
        case OpenWindowOutcome::Kind::Kept: {
            // The backend mounts the window later; its content is built then.
            const NodeId window = outcome.root;
            register_window(window, std::move(id), auxiliary, scope,
                            window_host::Pending{description.title, std::move(builder)});
            attach_window_events(window);
            return window;
        }
        case OpenWindowOutcome::Kind::Failed:
            break;
    }
    return open_cover_window(std::move(id), auxiliary, scope, std::move(builder));
}

// ---- Main window and frames -----------------------------------------------------------------------

void register_main_window(NodeId window, ScopeKey owner) {
    register_window(window, std::nullopt, false, owner, window_host::Native{});
    attach_window_events(window);
    window_group().main_window = window;
    auto spec = app_spec();
    if (spec && spec->frame_key) restore_remembered_frame(window, *spec->frame_key);
}

std::vector<DisplayInfo> displays_or_fallback() {
    auto displays = with_tree([](TreeHost& tree) { return tree.displays(); });
    if (!displays.empty()) return displays;
    const Size size = main_window_size().value_or(Size{});
    const Rect area{0.0, 0.0, size.width, size.height};
    return {DisplayInfo{area, area, 1.0, true}};
}

void restore_remembered_frame(NodeId window, std::string key) {
    set_window_frame_key(window, key);
    const auto frame = remembered_frame(key);
    if (!frame) return;
    const auto displays = displays_or_fallback();
    const bool usable = std::ranges::any_of(
        displays, [&](const DisplayInfo& display) { return overlaps_enough(*frame, display.work_area); });
    bool native = false;
    {
        auto records = window_group().records.read();
        auto found = std::ranges::find(*records, window, &WindowRecord::window);
        native = found != records->end() && std::holds_alternative<window_host::Native>(found->host);
    }
    if (native) {
        const auto position = usable ? std::optional<Point>(Point{frame->x, frame->y}) : std::nullopt;
        const WindowCommand command = set_frame_command(position, Size{frame->width, frame->height});
        with_tree([&](TreeHost& tree) { tree.window_command(window, command); });
    }
    if (frame->maximized) set_window_state(window, WindowState::Maximized);
}

void set_app_spec(spec::AppSpec spec) {
    std::optional<spec::AppSpec> previous;  // dropped after the borrow
    auto slot = window_group().app_spec.write();
    previous = std::exchange(*slot, std::move(spec));
}

std::optional<spec::AppSpec> app_spec() { return *window_group().app_spec.read(); }

// ---- About and preferences ---------------------------------------------------------------------------------

void register_about(spec::AppSpec description, ContentBuilder builder) {
    register_about(std::make_shared<const std::function<void()>>(
        [description = std::move(description), builder = std::move(builder)] {
            spec::AppSpec about = description;
            about.window_id = "yat.about";
            about.window_kind = 2;
            open_window(std::move(about), builder);
        }));
    give_standard_command_an_action(window_group().about_action, [] { open_about(); });
}

void register_preferences(spec::AppSpec description, ContentBuilder builder) {
    {
        std::optional<PreferencesRegistration> previous;  // dropped after the borrow
        auto slot = window_group().preferences.write();
        previous = std::exchange(*slot, PreferencesRegistration{std::move(builder), std::move(description)});
    }
    give_standard_command_an_action(window_group().preferences_action, [] { open_preferences(); });
}

void unregister_preferences() {
    std::optional<PreferencesRegistration> previous;  // dropped after the borrow
    auto slot = window_group().preferences.write();
    previous = std::exchange(*slot, std::nullopt);
}

std::optional<PreferencesRegistration> preferences_registration() {
    return *window_group().preferences.read();
}

bool open_preferences() {
    auto registration = preferences_registration();
    if (!registration) {
        YAT_LOG(warn, detail::kWindowsLog, "open_preferences without register_preferences — ignored");
        return false;
    }
    registration->description.window_id = "yat.preferences";
    registration->description.window_kind = 1;
    open_window(std::move(registration->description), std::move(registration->builder));
    return true;
}

std::uint64_t about_action_id() { return window_group().about_action; }
std::uint64_t preferences_action_id() { return window_group().preferences_action; }
std::uint64_t new_window_action_id() { return window_group().new_window_action; }
std::uint64_t check_for_updates_action_id() { return window_group().updates_action; }

}  // namespace yat::core
