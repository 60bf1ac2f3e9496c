// The window registry: records, the revision counter, and the operations that
// close, raise and restate windows.
#include <algorithm>
#include <utility>

#include "windows/window_group.hpp"
#include "windows_log.hpp"
#include "yat/base/log.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/tree_access/tree_sequences.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

namespace {


// Borrows of this guard are kept short and end before any call into the tree, the signals or a
// handler, so code reached from there may borrow the registry again.
Guarded<std::vector<WindowRecord>>& registry() { return window_group().records; }

// A copy of the first record of the window, taken under a short shared borrow.
template <class F>
auto with_record(NodeId window, F&& fn) -> std::optional<std::invoke_result_t<F&, const WindowRecord&>> {
    // fn runs while the shared borrow is held, so it should only copy out what the caller needs.
    // The real work is done on that copy after the return.
    auto records = registry().read();
    for (const WindowRecord& record : *records)
        if (record.window == window) return fn(record);
    return std::nullopt;
}

bool is_native(const WindowRecord& record) { return std::holds_alternative<window_host::Native>(record.host); }

}  // namespace

// Where the flag lives depends on the host. A cover without one counts as not closing, and so does
// a host that is neither native nor a cover.
bool WindowRecord::closing() const noexcept {
    if (auto* native = std::get_if<window_host::Native>(&host)) return native->closing;
    if (auto* cover = std::get_if<window_host::Cover>(&host)) return cover->closing && *cover->closing;
    return false;
}

// ---- Revision ----------------------------------------------------------------------------

reactive::Signal<std::uint64_t> windows_revision() {
    auto& slot = window_group().windows_revision;
    // Created on first use, but owned by the root scope instead of the scope that happens to ask
    // first, so the signal outlives that scope.
    if (!slot) slot = reactive::create_signal_under(reactive::root_scope(), std::uint64_t{0});
    return *slot;
}

void bump_windows_revision() {
    windows_revision().update([](std::uint64_t& revision) { ++revision; });
}

// ---- Lookups ------------------------------------------------------------------------------

std::optional<NodeId> find_window_record(std::string_view id) {
    auto records = registry().read();
    for (const WindowRecord& record : *records) {
        if (record.id != id) continue;
        // A closing native window no longer answers to its id, so a new window opened under the
        // same id is found while the old record still exists. A closing cover does still match.
        if (is_native(record) && record.closing()) continue;
        return record.window;
    }
    return std::nullopt;
}

std::optional<NodeId> window_root_for_id(std::string_view id) {
    bool cover = false;
    std::optional<NodeId> found;
    {
        // The lookup has a block of its own so that the borrow ends before with_tree below. The
        // matching rule is that of find_window_record; the difference is that a cover is answered
        // with the main root, not with its own node.
        auto records = registry().read();
        for (const WindowRecord& record : *records) {
            if (record.id != id || (is_native(record) && record.closing())) continue;
            cover = std::holds_alternative<window_host::Cover>(record.host);
            found = record.window;
            break;
        }
    }
    if (found && cover) return with_tree([](TreeHost& tree) { return tree.main_root(); });
    return found;
}

std::optional<NodeId> window_node(std::string_view id) { return find_window_record(id); }

std::optional<WindowRecord> take_window_record(NodeId window) {
    auto records = registry().write();
    auto found = std::ranges::find(*records, window, &WindowRecord::window);
    if (found == records->end()) return std::nullopt;
    // The record is moved out and erased under one exclusive borrow, so no lookup can meet an
    // emptied record. The caller now owns what it held, including its share of the close handler
    // list.
    WindowRecord record = std::move(*found);
    records->erase(found);
    return record;
}

std::vector<NodeId> window_roots() {
    std::vector<NodeId> roots;
    auto records = registry().read();
    // Closing windows are included. add_window_record appends and erasing keeps the order, so the
    // roots come oldest first.
    for (const WindowRecord& record : *records) roots.push_back(record.window);
    return roots;
}

void add_window_record(NodeId window, ScopeKey owner, std::optional<std::string> id, WindowHost host,
                       bool auxiliary) {
    // The binding creates a signal and an effect: no registry borrow while it does.
    WindowStateBinding state = bind_window_state(window, owner);
    auto records = registry().write();
    // Cleared under the same borrow that adds the new record, so no older window stays frontmost
    // beside it.
    for (WindowRecord& record : *records) record.frontmost = false;
    // The fields are filled by position and must follow the order in WindowRecord. The handler
    // list gets its own guard behind a shared pointer, which lets on_window_close append to it
    // without holding the registry.
    records->push_back(WindowRecord{
        std::move(id),
        std::nullopt,
        std::move(host),
        window,
        owner,
        std::make_shared<Guarded<std::vector<CloseHandler>>>(),
        std::move(state),
        auxiliary,
        true,
    });
}

void set_window_frame_key(NodeId window, std::string key) {
    auto records = registry().write();
    auto found = std::ranges::find(*records, window, &WindowRecord::window);
    if (found != records->end()) found->frame_key = std::move(key);
}

bool on_window_close(NodeId window, CloseHandler handler) {
    // Only the shared pointer is copied out, so the handler lands in the record's own list. False
    // means the window has no record and the handler was not kept.
    auto list = with_record(window, [](const WindowRecord& record) { return record.on_close; });
    if (!list) return false;
    (*list)->write()->push_back(std::move(handler));
    return true;
}

std::optional<NodeId> frontmost_window_if_any() {
    auto records = registry().read();
    // close_window leaves the frontmost flag set, so closing is checked as well. After the
    // frontmost window starts to close there is none until another is added, raised or activated.
    for (const WindowRecord& record : *records)
        if (record.frontmost && !record.closing()) return record.window;
    return std::nullopt;
}

NodeId frontmost_window() {
    if (auto window = frontmost_window_if_any()) return *window;
    return with_tree([](TreeHost& tree) { return tree.main_root(); });
}

std::optional<NodeId> main_window() {
    const NodeId main = window_group().main_window;
    // The stored node counts only while the registry has a record for it. A window that is closing
    // still counts.
    if (main.is_none() || !with_record(main, [](const WindowRecord&) { return true; })) return std::nullopt;
    return main;
}

NodeId current_window() {
    // A window under construction takes precedence. Otherwise the answer is the main root, not the
    // frontmost window.
    if (auto building = window_group().building_window) return *building;
    return with_tree([](TreeHost& tree) { return tree.main_root(); });
}

// ---- Close, raise, state ------------------------------------------------------------------------

void close_window(NodeId window) {
    // The steps below reach the tree, so they work on a copy of the host. Its kind picks the path:
    // a native window is marked and handed to the tree, a pending one is finished at once, and a
    // cover is marked and dismissed, with its teardown following on CoverDismissed.
    auto host = with_record(window, [](const WindowRecord& record) { return record.host; });
    bump_windows_revision();
    if (!host) return;
    if (auto* native = std::get_if<window_host::Native>(&*host)) {
        if (native->closing) return;
        {
            auto records = registry().write();
            // The mark has to go into the registry, since the native flag in the copy is separate.
            // The record is looked up again because the borrow was released in between. Marking
            // before the tree call makes id lookups skip the window from then on.
            auto found = std::ranges::find(*records, window, &WindowRecord::window);
            if (found != records->end()) std::get<window_host::Native>(found->host).closing = true;
        }
        with_tree([&](TreeHost& tree) { tree.close_window(window); });
    } else if (std::holds_alternative<window_host::Pending>(*host)) {
        finish_window_close(window);
    } else {
        auto& cover = std::get<window_host::Cover>(*host);
        // A repeated close stops here, so the cover is dismissed once. The flag is reached through
        // a pointer, so setting it on the copy also marks the record.
        if (*cover.closing) return;
        *cover.closing = true;
        dismiss_cover(cover.node);
    }
}

void bring_to_front(NodeId window) {
    // Covers, pending windows, closing windows and unknown nodes all give false and leave flags
    // and revision untouched.
    const bool open_native =
        with_record(window, [](const WindowRecord& record) { return is_native(record) && !record.closing(); })
            .value_or(false);
    if (!open_native) return;
    {
        auto records = registry().write();
        for (WindowRecord& record : *records) record.frontmost = record.window == window;
    }
    bump_windows_revision();
    with_tree([&](TreeHost& tree) { tree.activate_window(window); });
}

void set_window_state(NodeId window, WindowState state) {
    // Only the signal is written. The effect made in bind_window_state passes the change on to a
    // native window, and an unknown window is ignored.
    auto signal = with_record(window, [](const WindowRecord& record) { return record.state.state; });
    if (signal) signal->set(state);
}

void toggle_full_screen(NodeId window) {
    auto signal = with_record(window, [](const WindowRecord& record) { return record.state.state; });
    if (!signal) return;
    // Every state other than FullScreen leads to FullScreen, and leaving it ends in Normal, not in
    // the state before. The untracked read keeps a calling effect from depending on the signal.
    const bool full = signal->get_untracked() == WindowState::FullScreen;
    signal->set(full ? WindowState::Normal : WindowState::FullScreen);
}

WindowStateBinding bind_window_state(NodeId window, ScopeKey owner) {
    // Signal and effect belong to the owner scope, not to the scope of whoever calls, and are
    // disposed with it.
    return reactive::with_owner(owner, [&] {
        auto reported = std::make_shared<WindowState>(WindowState::Normal);
        auto state = reactive::create_signal(WindowState::Normal);
        reactive::create_effect([window, state, reported, applied = WindowState::Normal]() mutable {
            const WindowState value = state.get();
            // applied is kept between runs and starts at Normal, so the first run sends nothing.
            // Setting FullScreen in code sends a command and makes applied FullScreen. If the
            // window then reports Normal, the value equals the reported one: nothing is sent, but
            // applied still becomes Normal, so a later FullScreen is sent again.
            if (value == applied) return;
            // state.get() above is meant to be the only dependency; reads made while asking the
            // registry or the tree must not rerun the effect.
            reactive::untrack([&] {
                // A state the native window reported is already there: no echo.
                if (value == *reported) return;
                const bool native = with_record(window, is_native).value_or(false);
                if (native) with_tree_no_flush([&](TreeHost& tree) { tree.window_command(window, set_state_command(value)); });
            });
            applied = value;
        });
        return WindowStateBinding{state, reported};
    });
}

// ---- Event handlers ----------------------------------------------------------------------------

void handle_window_event(NodeId window, const NativeEvent& event) {
    if (auto* resized = std::get_if<ev::WindowResized>(&event)) {
        with_tree([&](TreeHost& tree) { tree.set_window_size(window, resized->width, resized->height); });
        report_size_class(window, classify_window_size(window, resized->width, resized->height));
    } else if (std::holds_alternative<ev::CloseRequested>(event)) {
        // Never inside the event: the teardown runs as a turn of its own.
        reactive::post_to_main([window] { finish_window_close(window); });
    } else if (auto* activated = std::get_if<ev::WindowActivated>(&event)) {
        {
            auto records = registry().write();
            // Activation makes this window the only frontmost one, while deactivation clears just
            // its own flag. So if B is activated before A's deactivation arrives, B stays
            // frontmost.
            for (WindowRecord& record : *records) {
                if (activated->active)
                    record.frontmost = record.window == window;
                else if (record.window == window)
                    record.frontmost = false;
            }
        }
        bump_windows_revision();
    } else if (auto* reported = std::get_if<ev::WindowState>(&event)) {
        // The state arrives as a raw number and is checked before the cast. This relies on
        // FullScreen being the highest WindowState value.
        if (reported->state > static_cast<std::uint8_t>(WindowState::FullScreen)) return;
        const auto state = static_cast<WindowState>(reported->state);
        auto binding = with_record(window, [](const WindowRecord& record) { return record.state; });
        if (!binding) return;
        *binding->reported = state;
        // The reported value must be stored before this set, which can run the effect. With the
        // order reversed, the effect would not recognise the state and would send it back to the
        // window as a command.
        binding->state.set(state);
    }
}

void handle_cover_event(NodeId cover, const std::shared_ptr<std::optional<Size>>& size,
                        const std::shared_ptr<bool>& closing, const NativeEvent& event) {
    if (auto* resized = std::get_if<ev::Resized>(&event)) {
        // A repeated size causes no new layout. While no size is stored the comparison fails, so
        // the first one gets through.
        if (*size == resized->size) return;
        *size = resized->size;
        set_window_size_and_layout(cover, resized->size.width, resized->size.height);
    } else if (std::holds_alternative<ev::Back>(event)) {
        // Like close_window, this only marks and dismisses; the teardown waits for CoverDismissed.
        if (*closing) return;
        *closing = true;
        dismiss_cover(cover);
    } else if (std::holds_alternative<ev::CoverDismissed>(event)) {
        // A dismissal counts only if the flag was set first. The teardown is posted so that it
        // runs outside this event.
        if (*closing) reactive::post_to_main([cover] { finish_window_close(cover); });
    }
}

// ---- About -----------------------------------------------------------------------------------------

void register_about(std::shared_ptr<const std::function<void()>> handler) {
    // Locals are destroyed in reverse order, so declaring this before the slot is what makes the
    // old handler go after the borrow. Its destructor may then use the slot again.
    std::shared_ptr<const std::function<void()>> previous;  // dropped after the borrow
    auto slot = window_group().about_handler.write();
    previous = std::exchange(*slot, std::move(handler));
}

void unregister_about() {
    std::shared_ptr<const std::function<void()>> previous;  // dropped after the borrow
    auto slot = window_group().about_handler.write();
    previous = std::exchange(*slot, nullptr);
}

bool open_about() {
    // The copied pointer keeps the handler alive while it runs, and the borrow ends with this
    // statement, so the handler may itself register or unregister.
    auto handler = *window_group().about_handler.read();
    if (!handler) {
        YAT_LOG(warn, detail::kWindowsLog, "open_about without register_about — ignored");
        return false;
    }
    (*handler)();
    return true;
}

// ---- Commands -----------------------------------------------------------------------------


WindowCommand set_state_command(WindowState state) {
    WindowCommand command;
    command.code = window_command_set_state;
    command.values[0] = static_cast<double>(state);
    return command;
}

WindowCommand set_frame_command(std::optional<Point> position, std::optional<Size> size) {
    // NaN marks a part that was not given, because zero is a valid coordinate. Position 10, 20
    // without a size gives 10, 20, NaN, NaN. A reader has to test with isnan, as NaN never
    // compares equal.
    constexpr double absent = std::numeric_limits<double>::quiet_NaN();
    WindowCommand command;
    command.code = window_command_set_frame;
    command.values = {position ? position->x : absent, position ? position->y : absent, size ? size->width : absent,
                      size ? size->height : absent};
    return command;
}

}  // namespace yat::core
