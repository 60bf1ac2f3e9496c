// The texts of the planner's keyed rows (the editor's tag chips, versions and
// trash button, the servers page, the sidebar) and the sidebar's selected-row
// test. Each reads the row's value tracked and resolves its message in the current
// locale, so a label bound to it follows the row and the locale without a rebuild.
// A row value disposed while its label is shown is a programming error. UI thread
// only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "yat/reactive/signal.hpp"

namespace tavrin {

// The row's text itself.
std::string row_text_label(const yat::reactive::Signal<std::string>& value);
// "remove_tag" with the row's tag name.
std::string remove_tag_label(const yat::reactive::Signal<std::string>& tag);
// The first and the second text of a row's pair (a server's address and user).
std::string row_pair_first_label(const yat::reactive::Signal<std::pair<std::string, std::string>>& pair);
std::string row_pair_second_label(const yat::reactive::Signal<std::pair<std::string, std::string>>& pair);
// "restore" for an entry in the trash, else "move_trash".
std::string trash_toggle_label(bool in_trash);
// Whether the sidebar row keyed `key` is the selected view (none: the empty key).
bool row_is_selected(const yat::reactive::Signal<std::optional<std::string>>& selection, std::string_view key);

}  // namespace tavrin
