// Window search fields: which search-field node belongs to which window, so the
// application's Find command reaches the search of the window the user works in.
//
// A list of (window root, field) in registration order, not a map: a field is
// listed at most once, and for a window the latest registration wins. A field is
// registered under the owner of the toolbar scope being built, else the window
// being built, else the main window; Find looks in the frontmost window.
//
// UI thread only. No operation holds the list while calling out.
#pragma once

#include <optional>

#include "yat/base/keys.hpp"

namespace yat::core {

void register_search_field(NodeId field);
void unregister_search_field(NodeId field);
// The latest field registered for the frontmost window.
std::optional<NodeId> active_search_field();
// The Find command: focuses the frontmost window's toolbar search item when its bar
// has one, else its registered search field; nothing without either.
void activate_window_search();

}  // namespace yat::core
