// The teardown of a closed window, the quit decision and the Quit command.
#include <string>
#include <utility>
#include <vector>

#include "windows/window_group.hpp"
#include "windows_log.hpp"
#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/status/status.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/remembered_frames.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {

namespace {


void remove_window_nodes(const WindowRecord& record) {
    if (auto* cover = std::get_if<window_host::Cover>(&record.host)) {
        with_tree([&](TreeHost& tree) { tree.remove_window_root(cover->node); });
        with_tree([&](TreeHost& tree) { tree.remove_node(cover->node); });
        return;
    }
    // One child at a time, each access flushed; a removal that leaves the same
    // first child in place ends the loop instead of spinning on it.
    std::optional<NodeId> last;
    while (auto child = with_tree([&](TreeHost& tree) { return tree.first_child(record.window); })) {
        if (child == last) break;
        last = child;
        with_tree([&](TreeHost& tree) { tree.remove_node(*child); });
    }
    with_tree([&](TreeHost& tree) { tree.destroy_window_root(record.window); });
}

// Runs the window's close handlers; false when one failed (it was contained).
bool run_close_handlers(const WindowRecord& record) {
    bool all_ran = true;
    auto handlers = record.on_close->read();
    for (const CloseHandler& handler : *handlers) {
        if (!contain([&] { (*handler)(); })) continue;
        all_ran = false;
        YAT_LOG(warn, detail::kWindowsLog, "a window close handler panicked and was contained — the app continues.");
    }
    return all_ran;
}

bool primary_window_registered() {
    auto records = window_group().records.read();
    for (const WindowRecord& record : *records)
        if (!record.auxiliary) return true;
    return false;
}

bool keeps_running_without_windows() {
    switch (window_group().quit_policy) {
        case QuitPolicy::KeepRunning:
            return true;
        case QuitPolicy::Quit:
            return false;
        case QuitPolicy::Automatic:
            break;
    }
    return has_status_items();
}

// The state signal of the window's record, read untracked; Normal without one.
WindowState record_window_state(NodeId window) {
    std::optional<reactive::Signal<WindowState>> signal;
    {
        auto records = window_group().records.read();
        for (const WindowRecord& record : *records)
            if (record.window == window) {
                signal = record.state.state;
                break;
            }
    }
    if (!signal) return WindowState::Normal;
    return reactive::untrack([&] { return signal->try_get(); }).value_or(WindowState::Normal);
}

}  // namespace

void remember_open_window_frames() {
    if (!core_runtime_available()) return;
    std::vector<std::pair<NodeId, std::string>> keyed;
    {
        auto records = window_group().records.read();
        for (const WindowRecord& record : *records)
            if (std::holds_alternative<window_host::Native>(record.host) && record.frame_key)
                keyed.emplace_back(record.window, *record.frame_key);
    }
    for (const auto& [window, key] : keyed) {
        auto state = record_window_state(window);
        remember_window_frame(window, key, state);
    }
}

void remember_window_frame(NodeId window, std::string_view key, WindowState state) {
    if (state == WindowState::Minimized || state == WindowState::FullScreen) return;
    const auto outer = with_tree([&](TreeHost& tree) { return tree.window_frame(window); });
    if (!outer) return;
    const auto laid_out = with_tree([&](TreeHost& tree) { return tree.frame(window); });
    save_frame(key, RememberedFrame{outer->x, outer->y, laid_out ? laid_out->width : outer->width,
                                    laid_out ? laid_out->height : outer->height, state == WindowState::Maximized});
}

void finish_window_close(NodeId window) {
    std::optional<WindowRecord> record = take_window_record(window);
    if (!record) return;  // a second close report for the same window
    bump_windows_revision();
    if (record->frame_key && std::holds_alternative<window_host::Native>(record->host)) {
        const auto state = reactive::untrack([&] { return record->state.state.try_get(); });
        remember_window_frame(window, *record->frame_key, state.value_or(WindowState::Normal));
    }
    forget_window_frame(window);
    forget_window_toolbar(window);
    reactive::dispose_scope(record->scope);
    remove_window_ambient(window);
    remove_window_nodes(*record);
    relayout();
    // A failed close handler leaves the application as it is: quitting on the
    // strength of a half-run teardown could lose what the handler was saving.
    if (!run_close_handlers(*record)) return;
    if (record->auxiliary || primary_window_registered() || window_group().closing_all) return;
    if (keeps_running_without_windows()) return;
    for (NodeId remaining : window_roots()) finish_window_close(remaining);
    deliver_lifecycle(LifecyclePhase::WillTerminate);
    with_tree([](TreeHost& tree) { tree.quit(); });
}

void quit_app() {
    for (NodeId window : window_roots()) {
        struct Quitting {
            Quitting() { window_group().closing_all = true; }
            ~Quitting() {
                if (core_runtime_available()) window_group().closing_all = false;
            }
        } quitting;
        finish_window_close(window);
    }
    deliver_lifecycle(LifecyclePhase::WillTerminate);
    with_tree([](TreeHost& tree) { tree.quit(); });
}

void set_quit_policy(QuitPolicy policy) { window_group().quit_policy = policy; }

QuitPolicy quit_policy() { return window_group().quit_policy; }

}  // namespace yat::core
