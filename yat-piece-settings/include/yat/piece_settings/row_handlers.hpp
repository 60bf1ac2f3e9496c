// The tap handlers the settings pages attach to their rows' nodes.
//
// Each factory gives a handler body for `core::attach_event_handler`, which runs
// it under the owner scope current at attachment and ignores events once that
// scope is gone. Every body reacts to a tap only. A push onto a page stack that
// was disposed meanwhile records its call site and changes nothing.
//
//     core::attach_event_handler(card, about_row_handler(state->page_stack));
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "yat/core/dispatch/event_handler.hpp"
#include "yat/piece_settings/settings_model.hpp"
#include "yat/piece_settings/settings_registry.hpp"

namespace yat::piece_settings {

// Pushes the About page (an entry without text).
core::HandlerBody about_row_handler(reactive::Signal<PageStack> page_stack);
// Pushes the group's page.
core::HandlerBody group_row_handler(reactive::Signal<PageStack> page_stack, std::string group_id);
// Runs the row's action.
core::HandlerBody action_row_handler(std::shared_ptr<const std::function<void()>> action);
// Opens the URL while the row is enabled, asking first when the row says so.
core::HandlerBody link_row_handler(std::string url, std::optional<BoolSource> enabled,
                                   std::optional<kind::LinkConfirmation> confirmation);
// Puts the text's current value on the clipboard.
core::HandlerBody copy_row_handler(TextSource text);
// Opens the navigation row's page under the label's text at the time of the tap.
core::HandlerBody navigation_row_handler(std::shared_ptr<SettingsState> state, TextSource label, PageBuilder page);

// What pressing an action row's button does: the action at once, or, with a
// confirmation message, a confirmation task titled by the row's label (all texts
// read at the press) that runs the action when the user agrees.
std::function<void()> action_press(TextSource title, kind::Action action);

}  // namespace yat::piece_settings
