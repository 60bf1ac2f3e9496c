// `confirm`: a yes/no question awaited on the UI thread's task executor.
//
// The dialog shows `cancel_title` first (role cancel) and `confirm_title` second
// (role destructive when `destructive`, else default); the task answers true
// exactly when the tree answers with the second button. Any other answer (the
// first button, a dismissal, a text) is false. Nothing is shown before the first
// poll; dropping the task before the answer does not dismiss a shown dialog.
//
//     if (co_await confirm(title, delete_title, cancel_title, std::nullopt, true)) remove_server();
//
// `ConfirmDialog` is the same question as a value: texts read once when they are
// given (a computed text is not followed afterwards), the buttons "OK" and
// "Cancel" in the current locale unless the confirming one is named.
//
//     bool yes = co_await ConfirmDialog::create(title).with_message(text).present();
#pragma once

#include <optional>
#include <string>

#include "yat/core/present/present_types.hpp"
#include "yat/core/task/task.hpp"
#include "yat/pieces/sources/value_source.hpp"

namespace yat::pieces {

// The dialog `confirm` presents.
core::PresentSpec confirm_spec(std::string title, std::string confirm_title, std::string cancel_title,
                               std::optional<std::string> message, bool destructive);

core::Task<bool> confirm(std::string title, std::string confirm_title, std::string cancel_title,
                         std::optional<std::string> message, bool destructive);

struct ConfirmDialog {
    std::string title;
    std::string confirm_label;
    std::string cancel_label;
    std::optional<std::string> message;
    bool destructive = false;

    // The title's current text, "yat_ok" and "yat_cancel" translated now, no message.
    static ConfirmDialog create(const TextSource& title);
    ConfirmDialog with_confirm_label(const TextSource& text) &&;
    ConfirmDialog with_message(const TextSource& text) &&;
    // Shows the dialog; true exactly when the confirming button was chosen.
    core::Task<bool> present() &&;
};

}  // namespace yat::pieces
