/*
 * Asks a yes-or-no question through the presentation layer and turns the answer into a bool. The
 * builder collects the texts, then hands them to the coroutine, which presents a two-button dialog
 * and compares the pressed index with the confirming one.
 */
#include "yat/pieces/dialogs/confirm.hpp"

#include <utility>

#include "yat/core/present/present.hpp"
#include "yat/localization/translate.hpp"

namespace yat::pieces {

namespace {
constexpr std::uint8_t role_default = 0;
constexpr std::uint8_t role_cancel = 1;
constexpr std::uint8_t role_destructive = 2;
// Must match the position of the confirm button in the dialog's button list.
constexpr std::uint64_t confirming_button = 1;
}  // namespace

core::PresentSpec confirm_spec(std::string title, std::string confirm_title, std::string cancel_title,
                               std::optional<std::string> message, bool destructive) {
    core::PresentSpec::Dialog dialog;
    dialog.title = std::move(title);
    dialog.message = std::move(message);
    // The order matters: cancel takes index 0 and confirm index 1, whatever role confirm has.
    dialog.buttons.push_back({std::move(cancel_title), role_cancel});
    dialog.buttons.push_back({std::move(confirm_title), destructive ? role_destructive : role_default});
    return core::PresentSpec(std::move(dialog));
}

// The strings are taken by value so that the coroutine's frame owns them.
core::Task<bool> confirm(std::string title, std::string confirm_title, std::string cancel_title,
                         std::optional<std::string> message, bool destructive) {
    const core::PresentAnswer answer = co_await core::present(
        confirm_spec(std::move(title), std::move(confirm_title), std::move(cancel_title), std::move(message), destructive));
    // An answer that is not a button press leaves this null and counts as not confirmed.
    const auto* button = std::get_if<core::PresentAnswer::Button>(&answer.value);
    co_return button && button->index == confirming_button;
}

ConfirmDialog ConfirmDialog::create(const TextSource& title) {
    ConfirmDialog dialog;
    // Read once without tracking, so a source that changes later does not alter the dialog.
    dialog.title = read_untracked(title);
    dialog.confirm_label = localization::translate("yat_ok");
    dialog.cancel_label = localization::translate("yat_cancel");
    return dialog;
}

// Callable only on an rvalue, so a chain of calls moves one dialog along instead of copying it.
ConfirmDialog ConfirmDialog::with_confirm_label(const TextSource& text) && {
    confirm_label = read_untracked(text);
    return std::move(*this);
}

ConfirmDialog ConfirmDialog::with_message(const TextSource& text) && {
    message = read_untracked(text);
    return std::move(*this);
}

core::Task<bool> ConfirmDialog::present() && {
    return confirm(std::move(title), std::move(confirm_label), std::move(cancel_label), std::move(message),
                   destructive);
}

}  // namespace yat::pieces
