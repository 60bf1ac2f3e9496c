/*
 * Asks the user to confirm in a dialog marked destructive, and runs an optional action once the
 * answer is yes.
 */
#include "yat/piece_settings/confirmation.hpp"

#include <utility>

#include "yat/pieces/dialogs/confirm.hpp"

namespace yat::piece_settings {

core::Task<bool> ask_confirmation(std::string title, std::string message, std::optional<std::string> confirm_label) {
    auto dialog = pieces::ConfirmDialog::create(pieces::TextSource(std::move(title)))
                      .with_message(pieces::TextSource(std::move(message)));
    dialog.destructive = true;
    if (confirm_label) dialog = std::move(dialog).with_confirm_label(pieces::TextSource(std::move(*confirm_label)));
    co_return co_await std::move(dialog).present();
}

// The parameters are taken by value so that the coroutine keeps its own copies while the dialog is
// open; references could dangle across the wait.
core::Task<> confirm_then_run(std::string title, std::string message, std::optional<std::string> confirm_label,
                              std::shared_ptr<const std::function<void()>> action) {
    const bool confirmed = co_await ask_confirmation(std::move(title), std::move(message), std::move(confirm_label));
    if (confirmed && action) (*action)();
}

}  // namespace yat::piece_settings
