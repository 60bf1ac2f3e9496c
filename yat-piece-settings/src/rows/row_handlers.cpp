/*
 * Makes the handlers behind the settings rows. They act on taps and ignore other events, and they
 * own their captures, so they do not depend on the code that built the row. Texts and flags are
 * read untracked at the moment of the tap, which gives the current value without subscribing to
 * it. Page rows push onto the page stack or open a named page, while action_press returns a plain
 * callback that may ask for confirmation first.
 */
#include "yat/piece_settings/row_handlers.hpp"

#include <variant>

#include "yat/core/events/native_event.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/piece_settings/confirmation.hpp"
#include "yat/piece_settings/settings_window.hpp"
#include "yat/pieces/dialogs/clipboard_text.hpp"

namespace yat::piece_settings {

namespace {

bool is_tap(const core::NativeEvent& event) { return std::holds_alternative<core::ev::Tap>(event); }

// A link in confirmation mode opens only when its callback agrees, or without a
// callback when its open flag is set.
bool confirmed(const std::optional<kind::LinkConfirmation>& confirmation) {
    if (!confirmation) return true;
    // The callback's answer is final: if it returns false, the link stays closed even with `open`
    // set.
    if (confirmation->callback) return (*confirmation->callback)();
    return confirmation->open;
}

}  // namespace

core::HandlerBody about_row_handler(reactive::Signal<PageStack> page_stack) {
    return [page_stack](NodeId, const core::NativeEvent& event) {
        // Pushes an entry without a value, which stands for the About page, as in
        // settings_page_title.
        if (is_tap(event)) page_stack.update([](PageStack& pages) { pages.emplace_back(); });
    };
}

core::HandlerBody group_row_handler(reactive::Signal<PageStack> page_stack, std::string group_id) {
    return [page_stack, group_id = std::move(group_id)](NodeId, const core::NativeEvent& event) {
        if (is_tap(event)) page_stack.update([&](PageStack& pages) { pages.emplace_back(group_id); });
    };
}

core::HandlerBody action_row_handler(std::shared_ptr<const std::function<void()>> action) {
    return [action = std::move(action)](NodeId, const core::NativeEvent& event) {
        if (is_tap(event) && action) (*action)();
    };
}

core::HandlerBody link_row_handler(std::string url, std::optional<BoolSource> enabled,
                                   std::optional<kind::LinkConfirmation> confirmation) {
    return [url = std::move(url), enabled = std::move(enabled), confirmation = std::move(confirmation)](
               NodeId, const core::NativeEvent& event) {
        if (!is_tap(event)) return;
        // A link without an `enabled` source counts as enabled. This comes before the
        // confirmation, so a disabled link never runs the callback.
        if (enabled && !pieces::read_untracked(*enabled)) return;
        if (confirmed(confirmation)) core::open_url(url);
    };
}

core::HandlerBody copy_row_handler(TextSource text) {
    return [text = std::move(text)](NodeId, const core::NativeEvent& event) {
        if (is_tap(event)) (void)pieces::clipboard_set_text(pieces::read_untracked(text));
    };
}

core::HandlerBody navigation_row_handler(std::shared_ptr<SettingsState> state, TextSource label, PageBuilder page) {
    return [state = std::move(state), label = std::move(label), page = std::move(page)](NodeId,
                                                                                       const core::NativeEvent& event) {
        if (is_tap(event)) open_settings_page(state, pieces::read_untracked(label), page);
    };
}

// Without a message the action runs within the press. With one, the press only starts a task and
// returns; the action follows after the user agrees.
std::function<void()> action_press(TextSource title, kind::Action action) {
    return [title = std::move(title), action = std::move(action)] {
        if (!action.confirm_message) {
            if (action.action) (*action.action)();
            return;
        }
        // Left empty, it makes ask_confirmation keep the dialog's own label. The texts are read
        // before the task starts, so it holds plain strings and later changes do not affect the
        // open dialog.
        std::optional<std::string> confirm_label;
        if (action.confirm_button) confirm_label = pieces::read_untracked(*action.confirm_button);
        (void)core::spawn_local(confirm_then_run(pieces::read_untracked(title),
                                                 pieces::read_untracked(*action.confirm_message),
                                                 std::move(confirm_label), action.action));
    };
}

}  // namespace yat::piece_settings
