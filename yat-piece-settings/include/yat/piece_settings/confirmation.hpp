// The confirmation a settings row asks before a destructive action: a modal
// question with "Cancel" first and the confirming button ("OK", or the row's own
// label) second, marked destructive.
//
//     core::spawn_local(confirm_then_run(title, message, std::nullopt, action));
//
// The texts are resolved by the caller when the row is pressed. A task dropped
// before the answer never runs the action. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "yat/core/task/task.hpp"

namespace yat::piece_settings {

// True when the user chose the confirming button.
core::Task<bool> ask_confirmation(std::string title, std::string message, std::optional<std::string> confirm_label);
// Asks, then calls the action once when the answer is yes.
core::Task<> confirm_then_run(std::string title, std::string message, std::optional<std::string> confirm_label,
                              std::shared_ptr<const std::function<void()>> action);

}  // namespace yat::piece_settings
