// `confirm`: a yes/no question awaited on the UI thread's task executor.
//
// The dialog shows `cancel_title` first (role cancel) and `confirm_title` second
// (role destructive when `destructive`, else default); the task answers true
// exactly when the tree answers with the second button. Any other answer (the
// first button, a dismissal, a text) is false. Nothing is shown before the first
// poll; dropping the task before the answer does not dismiss a shown dialog.
//
//     if (co_await confirm(title, delete_title, cancel_title, std::nullopt, true)) remove_server();
#pragma once

#include <optional>
#include <string>

#include "yat/core/present/present_types.hpp"
#include "yat/core/task/task.hpp"

namespace yat::pieces {

// The dialog `confirm` presents.
core::PresentSpec confirm_spec(std::string title, std::string confirm_title, std::string cancel_title,
                               std::optional<std::string> message, bool destructive);

core::Task<bool> confirm(std::string title, std::string confirm_title, std::string cancel_title,
                         std::optional<std::string> message, bool destructive);

}  // namespace yat::pieces
